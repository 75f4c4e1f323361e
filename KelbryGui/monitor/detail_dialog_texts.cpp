#include "monitor/detail_dialog_texts.h"

const wchar_t kNotAvailable[] = L"n/a";

std::wstring TakeText(PMX_STRING text, const wchar_t* fallback) {
    if (text == nullptr) return fallback;
    std::wstring copy(text->Buffer, text->Length / sizeof(WCHAR));
    ObrtlDereferenceObject(text);
    return copy;
}

std::wstring TextOr(PMX_STRING text, const wchar_t* fallback) {
    if (text == nullptr || text->Length == 0) return fallback;
    return std::wstring(text->Buffer, text->Length / sizeof(WCHAR));
}

namespace {

std::wstring FileTimeText(const FILETIME& time) {
    SYSTEMTIME system;
    if (!FileTimeToSystemTime(&time, &system)) return kNotAvailable;
    return TakeText(rtlFormatDateTime(&system));
}

}  // namespace

FileFactTexts ReadFileFactTexts(const wchar_t* path) {
    FileFactTexts facts = {kNotAvailable, kNotAvailable, kNotAvailable, kNotAvailable};
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (path == nullptr || *path == 0 || !GetFileAttributesExW(path, GetFileExInfoStandard, &data)) return facts;
    const ULONG64 size = (static_cast<ULONG64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    if (size != 0) facts.size = TakeText(rtlFormatSize(size, static_cast<ULONG>(-1)));
    facts.created = FileTimeText(data.ftCreationTime);
    facts.modified = FileTimeText(data.ftLastWriteTime);
    facts.accessed = FileTimeText(data.ftLastAccessTime);
    return facts;
}

VersionTexts ReadVersionTexts(const wchar_t* path) {
    VersionTexts texts;
    if (path == nullptr || *path == 0) return texts;
    MX_IMAGE_VERSION_INFO info = {};
    texts.ok = rtlInitializeImageVersionInfo(&info, path) != FALSE;
    if (texts.ok) {
        texts.company = TextOr(info.CompanyName, L"");
        texts.description = TextOr(info.FileDescription, L"");
        texts.version = TextOr(info.FileVersion, L"");
    }
    rtlDeleteImageVersionInfo(&info);
    return texts;
}
