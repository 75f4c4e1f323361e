// File helpers: digests of a file, path pieces, known folders and the shell.
#include "internal.h"
#include "ntapi.h"

#include <shellapi.h>
#include <shlobj.h>
#include <vector>

using namespace kc;

NTSTATUS klrtlMd5File(PCWSTR fileName, PUCHAR md5, PUCHAR sha1, PULONG64 size) {
    if (!fileName) return nt::StatusInvalidParameter;
    HANDLE file = CreateFileW(fileName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nt::FromWin32(GetLastError());
    MX_MD5_SHA1_CONTEXT context;
    rtlMd5Sha1Init(&context);
    std::vector<BYTE> buffer(256 * 1024);
    ULONG64 total = 0;
    NTSTATUS status = nt::StatusSuccess;
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, buffer.data(), (DWORD)buffer.size(), &read, nullptr)) {
            status = nt::FromWin32(GetLastError());
            break;
        }
        if (!read) break;
        rtlMd5Sha1Update(&context, buffer.data(), read);
        total += read;
    }
    CloseHandle(file);
    if (status < 0) return status;
    UCHAR m[16], s[20];
    rtlMd5Sha1Final(&context, m, s);
    if (md5) memcpy(md5, m, sizeof(m));
    if (sha1) memcpy(sha1, s, sizeof(s));
    if (size) *size = total;
    return status;
}

PMX_STRING klrtlGetBaseName(PCWSTR fileName) {
    if (!fileName) return nullptr;
    std::wstring_view path(fileName);
    size_t slash = path.find_last_of(L"\\/");
    return rtlCreateString(slash == std::wstring_view::npos ? fileName : fileName + slash + 1);
}

PMX_STRING klrtlGetKnownLocation(ULONG csidl, PCWSTR suffix) {
    WCHAR folder[MAX_PATH];
    if (FAILED(SHGetFolderPathW(nullptr, (int)csidl, nullptr, SHGFP_TYPE_CURRENT, folder))) return nullptr;
    std::wstring path(folder);
    if (suffix) path += suffix;
    return rtlCreateString(path.c_str());
}

PMX_STRING klrtlGetApplicationDirectory(void) {
    std::vector<WCHAR> buffer(MAX_PATH);
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, buffer.data(), (DWORD)buffer.size());
        if (!n) return nullptr;
        if (n < buffer.size()) {
            std::wstring path(buffer.data(), n);
            size_t slash = path.find_last_of(L'\\');
            if (slash == std::wstring::npos) return nullptr;
            return rtlCreateString(path.substr(0, slash + 1).c_str());
        }
        if (buffer.size() >= 32768) return nullptr;
        buffer.resize(buffer.size() * 2);
    }
}

PMX_STRING klrtlGetFullPath(PCWSTR fileName, PULONG nameIndex) {
    if (nameIndex) *nameIndex = (ULONG)-1;
    if (!fileName || !*fileName) return nullptr;
    std::vector<WCHAR> buffer(MAX_PATH);
    for (int attempt = 0; attempt < 3; ++attempt) {
        PWSTR filePart = nullptr;
        DWORD n = GetFullPathNameW(fileName, (DWORD)buffer.size(), buffer.data(), &filePart);
        if (!n) return nullptr;
        if (n < buffer.size()) {
            if (nameIndex && filePart) *nameIndex = (ULONG)(filePart - buffer.data());
            return rtlCreateStringEx(buffer.data(), n * sizeof(WCHAR));
        }
        buffer.resize(n + 1);
    }
    return nullptr;
}

BOOLEAN fsFileExists(PCWSTR fileName) {
    if (!fileName || !*fileName) return FALSE;
    DWORD a = GetFileAttributesW(fileName);
    return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

BOOLEAN klrtlShellExecute(HWND window, PCWSTR target, PCWSTR parameters) {
    if (!target || !*target) return FALSE;
    HINSTANCE result = ShellExecuteW(window, nullptr, target, parameters, nullptr, SW_SHOWNORMAL);
    return (INT_PTR)result > 32;
}

BOOLEAN klrtlShellExploreFile(HWND window, PCWSTR fileName) {
    if (!fileName || !*fileName) return FALSE;
    // The shell is told which item to select; the path never becomes part of a command line.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
    BOOLEAN done = FALSE;
    PIDLIST_ABSOLUTE item = nullptr;
    if (SUCCEEDED(SHParseDisplayName(fileName, nullptr, &item, 0, nullptr)) && item) {
        done = SUCCEEDED(SHOpenFolderAndSelectItems(item, 0, nullptr, 0));
        CoTaskMemFree(item);
    }
    if (!done) {
        // The file is gone or the shell cannot select it: open its folder, when that is a folder.
        std::wstring path(fileName);
        size_t slash = path.find_last_of(L'\\');
        if (slash != std::wstring::npos) {
            std::wstring folder = path.substr(0, slash + 1);
            DWORD a = GetFileAttributesW(folder.c_str());
            if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY))
                done = (INT_PTR)ShellExecuteW(window, L"open", folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL) > 32;
        }
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return done;
}
