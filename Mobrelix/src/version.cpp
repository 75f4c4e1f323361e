// Version resources of image files.
#include <mobrelix/mobrelix.h>
#include <cstdio>
#include <cwchar>
#include <vector>

namespace {

struct VersionResource {
    std::vector<BYTE> data;
    WORD language = 0, codePage = 0;
    bool hasTranslation = false;
    VS_FIXEDFILEINFO* fixed = nullptr;

    bool Load(PCWSTR fileName) {
        DWORD ignored = 0;
        DWORD size = GetFileVersionInfoSizeW(fileName, &ignored);
        if (size == 0) return false;
        data.resize(size);
        if (!GetFileVersionInfoW(fileName, 0, size, data.data())) return false;
        UINT length = 0;
        PVOID value = nullptr;
        if (VerQueryValueW(data.data(), L"\\", &value, &length) && length >= sizeof(VS_FIXEDFILEINFO))
            fixed = static_cast<VS_FIXEDFILEINFO*>(value);
        if (VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation", &value, &length) && length >= 4) {
            language = static_cast<WORD*>(value)[0];
            codePage = static_cast<WORD*>(value)[1];
            hasTranslation = true;
        }
        return true;
    }

    PMX_STRING Text(PCWSTR name) {
        if (!hasTranslation) return nullptr;
        WCHAR path[96];
        _snwprintf(path, ARRAYSIZE(path), L"\\StringFileInfo\\%04x%04x\\%s", language, codePage, name);
        path[ARRAYSIZE(path) - 1] = 0;
        PVOID value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(data.data(), path, &value, &length) || !value || length == 0) return nullptr;
        // length counts characters, the terminator usually included.
        PCWSTR text = static_cast<PCWSTR>(value);
        size_t chars = wcsnlen(text, length);
        return rtlCreateStringEx(text, chars * sizeof(WCHAR));
    }

    PMX_STRING FixedVersion() {
        if (!fixed) return nullptr;
        return rtlFormatString(L"%u.%u.%u.%u", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                               HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
    }
};

}  // namespace

MOBRELIX_API BOOLEAN rtlInitializeImageVersionInfo(PMX_IMAGE_VERSION_INFO VersionInfo, PCWSTR FileName) {
    if (!VersionInfo) return FALSE;
    memset(VersionInfo, 0, sizeof(*VersionInfo));
    if (!FileName) return FALSE;
    try {
        VersionResource resource;
        if (!resource.Load(FileName) || !resource.hasTranslation) return FALSE;
        VersionInfo->CompanyName = resource.Text(L"CompanyName");
        VersionInfo->FileDescription = resource.Text(L"FileDescription");
        VersionInfo->FileVersion = resource.FixedVersion();
        VersionInfo->ProductName = resource.Text(L"ProductName");
        if (VersionInfo->FileVersion || (VersionInfo->CompanyName && VersionInfo->FileDescription)) return TRUE;
        rtlDeleteImageVersionInfo(VersionInfo);
        return FALSE;
    } catch (...) {
        rtlDeleteImageVersionInfo(VersionInfo);
        return FALSE;
    }
}

MOBRELIX_API VOID rtlDeleteImageVersionInfo(PMX_IMAGE_VERSION_INFO VersionInfo) {
    if (!VersionInfo) return;
    ObrtlDereferenceObject(VersionInfo->CompanyName);
    ObrtlDereferenceObject(VersionInfo->FileDescription);
    ObrtlDereferenceObject(VersionInfo->FileVersion);
    ObrtlDereferenceObject(VersionInfo->ProductName);
    memset(VersionInfo, 0, sizeof(*VersionInfo));
}

MOBRELIX_API ULONG rtlGetFileVersionBuildString(PCWSTR FileName, PWSTR Buffer, ULONG BufferCount) {
    if (!Buffer || BufferCount == 0) return 0;
    Buffer[0] = 0;
    if (!FileName) return 0;
    try {
        VersionResource resource;
        if (!resource.Load(FileName)) return 0;
        PMX_STRING version = resource.FixedVersion();
        if (!version) return 0;
        ULONG chars = version->Length / sizeof(WCHAR);
        if (chars > BufferCount - 1) chars = BufferCount - 1;
        memcpy(Buffer, version->Buffer, chars * sizeof(WCHAR));
        Buffer[chars] = 0;
        ObrtlDereferenceObject(version);
        return chars;
    } catch (...) {
        Buffer[0] = 0;
        return 0;
    }
}
