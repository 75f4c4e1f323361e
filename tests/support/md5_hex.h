// MD5 digests as the vendor stand-in names files by them: 32 lower-case hex digits. Computed
// with the system's crypto provider, apart from the code under test.
#pragma once
#include <windows.h>
#include <wincrypt.h>

#include <algorithm>
#include <string>
#include <vector>

namespace md5_hex_detail {

// Feeds read(buffer, capacity) -> bytes (0 at the end) through MD5; "" when the provider fails.
template <class Read>
std::string Digest(Read read) {
    HCRYPTPROV provider = 0;
    HCRYPTHASH hash = 0;
    std::string hex;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) return hex;
    if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
        std::vector<BYTE> buffer(1 << 16);
        bool hashed = true;
        for (DWORD got; hashed && (got = read(buffer.data(), static_cast<DWORD>(buffer.size()))) != 0;)
            hashed = CryptHashData(hash, buffer.data(), got, 0) != FALSE;
        BYTE digest[16];
        DWORD size = sizeof(digest);
        if (hashed && CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0))
            for (BYTE b : digest) hex += "0123456789abcdef"[b >> 4], hex += "0123456789abcdef"[b & 15];
        CryptDestroyHash(hash);
    }
    CryptReleaseContext(provider, 0);
    return hex;
}

}  // namespace md5_hex_detail

inline std::string Md5Hex(const std::string& content) {
    size_t at = 0;
    return md5_hex_detail::Digest([&](BYTE* buffer, DWORD capacity) {
        const DWORD n = static_cast<DWORD>(std::min<size_t>(capacity, content.size() - at));
        std::copy(content.data() + at, content.data() + at + n, buffer);
        at += n;
        return n;
    });
}

// The digest of the file's bytes; that of no bytes when it cannot be read.
inline std::string Md5HexOfFile(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string hex = md5_hex_detail::Digest([file](BYTE* buffer, DWORD capacity) {
        DWORD got = 0;
        return file != INVALID_HANDLE_VALUE && ReadFile(file, buffer, capacity, &got, nullptr) ? got : 0;
    });
    if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
    return hex;
}
