// Uploads one file to the vendor stand-in through Kelbrynet and prints the best time.
//   KelbrynetUploadBench.exe <file> [runs]
// Before each run the stand-in forgets the file (control port 10090), so each run uploads it.
#include <stdio.h>
#include <stdlib.h>

#include <atomic>
#include <string>
#include <vector>

#include "net_internal.h"
#include "vendor_control_line.h"

namespace {

// Times a complete upload, from the request until its final events, and keeps the fastest run. The
// library reports progress through OnEvent, which records it in these atomics, while wmain resets
// them, sends the request and polls them until the run is finished or a deadline passes. The
// library is started once for all runs and shut down on each exit path after that.
std::atomic<int> g_resultsEnded{0};
std::atomic<int> g_uploadEnds{0};
std::atomic<UINT64> g_uploaded{0};

// On the cloud channel a null data pointer marks the end of a sequence, and these ends are
// counted. Events of other channels return 0 and leave the counters alone.
int OnEvent(UINT32 channel, UINT32 type, void* data, UINT32 size) {
    if (channel != NET_CHANNEL_CLOUD) return 0;
    if (type == NET_MSG_FILE_QUERY && !data) ++g_resultsEnded;
    if (type == NET_MSG_UPLOAD && !data) ++g_uploadEnds;
    // Stores the latest figure instead of adding to it, so after a full upload it must equal the
    // file size.
    if (type == NET_MSG_UPLOAD && data) g_uploaded = static_cast<CloudUploadProgress*>(data)->bytesUploaded;
    return 1;
}

// With position 0, rfind can match only at the very start, so this is a prefix test: an empty
// reply fails.
bool Control(const std::string& line) { return vendor_control::Line(line).rfind("ok", 0) == 0; }

bool Describe(const wchar_t* path, CloudQueryRequest* q) {
    HANDLE h = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    MX_MD5_SHA1_CONTEXT context;
    rtlMd5Sha1Init(&context);
    std::vector<BYTE> buffer(1 << 20);
    DWORD got = 0;
    UINT64 size = 0;
    while (ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got) {
        rtlMd5Sha1Update(&context, buffer.data(), got);
        size += got;
    }
    CloseHandle(h);
    rtlMd5Sha1Final(&context, q->md5, q->digest2);
    // The query must arrive zeroed: wcsncpy writes no terminator when the path has 259 or more
    // characters, and cuts off the rest.
    wcsncpy(q->fullPath, path, 259);
    const wchar_t* name = wcsrchr(path, L'\\');
    wcsncpy(q->fileName, name ? name + 1 : path, 259);
    q->fileSize = size;
    return true;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: KelbrynetUploadBench <file> [runs]\n");
        return 2;
    }
    int runs = argc > 2 ? _wtoi(argv[2]) : 5;
    CloudQueryRequest query = {};
    if (!Describe(argv[1], &query)) {
        fprintf(stderr, "cannot read the file\n");
        return 2;
    }
    static const char digits[] = "0123456789abcdef";
    std::string md5;
    // High half of the byte first, then the low half: 0xa7 becomes "a7".
    for (BYTE b : query.md5) md5 += std::string{digits[b >> 4], digits[b & 15]};

    if (!net_init_networklibrary(OnEvent)) return 1;
    double best = 1e9;
    for (int run = 0; run < runs; ++run) {
        if (!Control("forget " + md5)) {
            fprintf(stderr, "the vendor stand-in does not answer on port 10090\n");
            net_term_networklibrary();
            return 1;
        }
        // Cleared before the request goes out; otherwise the ends counted in the previous run
        // would finish this wait at once.
        g_resultsEnded = 0;
        g_uploadEnds = 0;
        g_uploaded = 0;
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        net_cloudsec_query_upload_file(&query);
        // Done when the results of the upload have ended and the upload socket has finished.
        ULONGLONG deadline = GetTickCount64() + 120000;
        while ((g_resultsEnded < 1 || g_uploadEnds < 2) && GetTickCount64() < deadline) Sleep(1);
        QueryPerformanceCounter(&end);
        // The wait can also end at the deadline, so the outcome is checked before the time may
        // count as a best run.
        if (g_resultsEnded < 1 || g_uploaded != query.fileSize) {
            fprintf(stderr, "run %d: the upload did not complete (%llu bytes, %d result ends, %d upload ends)\n", run,
                    static_cast<unsigned long long>(g_uploaded.load()), g_resultsEnded.load(), g_uploadEnds.load());
            net_term_networklibrary();
            return 1;
        }
        double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
        if (seconds < best) best = seconds;
    }
    net_term_networklibrary();
    printf("kelbrynet_upload_seconds=%.4f\n", best);
    return 0;
}
