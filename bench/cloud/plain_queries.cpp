// Baseline for the global scan benchmark: the same file queries as the scan, one by one, each
// waiting for its answer, over a plain blocking socket.
//   PlainCloudQueries.exe <folder> [runs]
// It runs under the same Wine as the scan and connects to the same cloud host name, resolved
// for every connection as the network library resolves it. The digests and the query bytes
// are made before the clock starts; every answer must be the results of a known file (0x3001).
// Prints plain_query_seconds_per_file=<best run>.
#include <stdio.h>

#include <string>
#include <vector>

#include "net_internal.h"

namespace {

bool Describe(const std::wstring& path, CloudQueryRequest* q) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    MX_MD5_SHA1_CONTEXT context;
    rtlMd5Sha1Init(&context);
    std::vector<BYTE> buffer(1 << 16);
    DWORD got = 0;
    UINT64 size = 0;
    while (ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr) && got) {
        rtlMd5Sha1Update(&context, buffer.data(), got);
        size += got;
    }
    CloseHandle(h);
    rtlMd5Sha1Final(&context, q->md5, q->digest2);
    wcsncpy(q->fullPath, path.c_str(), NET_TEXT_UNITS - 1);
    const wchar_t* name = wcsrchr(path.c_str(), L'\\');
    wcsncpy(q->fileName, name ? name + 1 : path.c_str(), NET_TEXT_UNITS - 1);
    q->fileSize = size;
    return true;
}

// One query: resolve, connect, send, read until the service closes. True for a results answer.
bool Ask(const std::string& host, const std::vector<BYTE>& message) {
    addrinfo hints = {};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), std::to_string(NET_CLOUD_PORT).c_str(), &hints, &found) != 0 || !found) return false;
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    bool ok = connect(s, found->ai_addr, static_cast<int>(found->ai_addrlen)) == 0;
    freeaddrinfo(found);
    ok = ok && send(s, reinterpret_cast<const char*>(message.data()), static_cast<int>(message.size()), 0) ==
                   static_cast<int>(message.size());
    std::vector<BYTE> answer;
    char chunk[8192];
    int n;
    while (ok && (n = recv(s, chunk, sizeof(chunk), 0)) > 0) answer.insert(answer.end(), chunk, chunk + n);
    closesocket(s);
    UINT16 type = 0;
    const BYTE* body = nullptr;
    UINT32 bodyLength = 0;
    return ok &&
           net_check_answer(answer.data(), static_cast<UINT32>(answer.size()), NET_MAGIC_CLOUD, &type, &body,
                            &bodyLength) &&
           type == NET_MSG_FILE_QUERY;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: PlainCloudQueries <folder> [runs]\n");
        return 2;
    }
    int runs = argc > 2 ? _wtoi(argv[2]) : 3;
    rtlInitializeBaseLibrary();
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    std::wstring folder = argv[1];
    std::vector<std::vector<BYTE>> messages;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*.exe").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            CloudQueryRequest query = {};
            std::vector<BYTE> message;
            if (Describe(folder + L"\\" + data.cFileName, &query) &&
                net_build_tcp_message(NET_REQ_FILE_QUERY, reinterpret_cast<const BYTE*>(&query), &message))
                messages.push_back(message);
        } while (FindNextFileW(find, &data));
        FindClose(find);
    }
    if (messages.empty()) {
        fprintf(stderr, "no .exe files in the folder\n");
        return 2;
    }
    std::string host = net_wide_to_utf8(kNetCloudHost, 16, false);
    double best = -1;
    for (int run = 0; run < runs; ++run) {
        LARGE_INTEGER frequency, start, end;
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
        for (const auto& message : messages) {
            if (!Ask(host, message)) {
                fprintf(stderr, "a file was not answered with its results\n");
                return 1;
            }
        }
        QueryPerformanceCounter(&end);
        double seconds = double(end.QuadPart - start.QuadPart) / double(frequency.QuadPart);
        if (best < 0 || seconds < best) best = seconds;
    }
    WSACleanup();
    printf("files=%zu\n", messages.size());
    printf("plain_query_seconds_per_file=%.6f\n", best / messages.size());
    return 0;
}
