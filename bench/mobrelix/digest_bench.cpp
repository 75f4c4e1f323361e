// MD5 and SHA-1 of one file in a single pass through Mobrelix's combined digest.
// Usage: MobrelixDigestBench.exe <file>. Prints both digests (same form as md5sum and
// sha1sum) and the throughput; run-digest-bench compares it with the native tools.
#include <mobrelix/mobrelix.h>
#include <chrono>
#include <cstdio>
#include <vector>

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: MobrelixDigestBench <file>\n");
        return 1;
    }
    HANDLE file =
        CreateFileW(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::fprintf(stderr, "cannot open the file (error %lu)\n", GetLastError());
        return 1;
    }
    std::vector<unsigned char> buffer(1 << 20);
    auto start = std::chrono::steady_clock::now();
    MX_MD5_SHA1_CONTEXT context;
    rtlMd5Sha1Init(&context);
    ULONG64 total = 0;
    DWORD got = 0;
    while (ReadFile(file, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got) {
        rtlMd5Sha1Update(&context, buffer.data(), got);
        total += got;
    }
    UCHAR md5[16], sha1[20];
    rtlMd5Sha1Final(&context, md5, sha1);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    CloseHandle(file);
    std::printf("md5  ");
    for (UCHAR b : md5) std::printf("%02x", b);
    std::printf("\nsha1 ");
    for (UCHAR b : sha1) std::printf("%02x", b);
    std::printf("\nbytes %llu\nseconds %.3f\nMiB/s %.1f\n", static_cast<unsigned long long>(total), seconds,
                total / 1048576.0 / (seconds > 0 ? seconds : 1e-9));
    return 0;
}
