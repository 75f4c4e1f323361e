// Text conversions between the programs (UTF-16) and the wire (UTF-8).
#include "net_internal.h"

#include <wchar.h>

namespace {

bool IsContinuation(BYTE b) { return (b & 0xC0) == 0x80; }

}  // namespace

KELBRYNET_API int net_utf8_decode(const BYTE* source, UINT count, WCHAR* destination, UINT capacity) {
    if (!source || (!destination && capacity)) return -1;
    UINT in = 0;
    UINT out = 0;
    while (in < count && out < capacity) {
        BYTE lead = source[in];
        if (lead < 0x80) {
            destination[out++] = lead;
            ++in;
            continue;
        }
        if (lead < 0xC0) return -1;  // a continuation byte where a character should start
        UINT extra;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
        } else {
            return -1;
        }
        if (extra > count - in - 1) return -1;
        BYTE second = source[in + 1];
        // Overlong forms and values beyond U+10FFFF; encoded surrogates are let through.
        if (extra == 1 && lead < 0xC2) return -1;
        if (lead == 0xE0 && second < 0xA0) return -1;
        if (lead == 0xF0 && second < 0x90) return -1;
        if (lead > 0xF4) return -1;
        if (lead == 0xF4 && second >= 0x90) return -1;
        UINT needed = extra == 3 ? 2 : 1;
        if (capacity - out < needed) return static_cast<int>(out);
        UINT32 value = lead & (0x3F >> extra);
        for (UINT k = 1; k <= extra; ++k) {
            BYTE b = source[in + k];
            if (!IsContinuation(b)) return -1;
            value = (value << 6) | (b & 0x3F);
        }
        in += extra + 1;
        if (value < 0x10000) {
            destination[out++] = static_cast<WCHAR>(value);
        } else {
            destination[out++] = static_cast<WCHAR>(0xD800 + ((value - 0x10000) >> 10));
            destination[out++] = static_cast<WCHAR>(0xDC00 + (value & 0x3FF));
        }
    }
    return static_cast<int>(out);
}

std::string net_wide_to_utf8(const WCHAR* text, size_t maxUnits, bool upperCase) {
    if (!text) return std::string();
    size_t length = wcsnlen(text, maxUnits);
    if (length == 0) return std::string();
    std::wstring copy(text, length);
    if (upperCase) {
        for (WCHAR& ch : copy) {
            if (ch >= L'a' && ch <= L'z') ch = static_cast<WCHAR>(ch - L'a' + L'A');
        }
    }
    int size =
        WideCharToMultiByte(CP_UTF8, 0, copy.data(), static_cast<int>(copy.size()), nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, copy.data(), static_cast<int>(copy.size()), &out[0], size, nullptr, nullptr);
    return out;
}

void net_utf8_to_wide(const char* bytes, size_t size, WCHAR* field, size_t fieldUnits) {
    if (!field || fieldUnits == 0) return;
    field[0] = 0;
    if (!bytes || size == 0) return;
    std::wstring decoded(size, L'\0');
    int units = net_utf8_decode(reinterpret_cast<const BYTE*>(bytes), static_cast<UINT>(size), &decoded[0],
                                static_cast<UINT>(size));
    if (units > 0) {
        decoded.resize(static_cast<size_t>(units));
    } else {
        // Not UTF-8: the text as the thread's ANSI code page sees it, up to its first NUL.
        std::string narrow(bytes, strnlen(bytes, size));
        decoded.clear();
        if (!narrow.empty()) {
            int n = MultiByteToWideChar(CP_THREAD_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), nullptr, 0);
            if (n > 0) {
                decoded.resize(static_cast<size_t>(n));
                MultiByteToWideChar(CP_THREAD_ACP, 0, narrow.data(), static_cast<int>(narrow.size()), &decoded[0], n);
            }
        }
    }
    size_t copy = decoded.size() < fieldUnits - 1 ? decoded.size() : fieldUnits - 1;
    // A cut never leaves half of a surrogate pair behind.
    if (copy < decoded.size() && copy > 0 && decoded[copy - 1] >= 0xD800 && decoded[copy - 1] <= 0xDBFF) --copy;
    wmemcpy(field, decoded.data(), copy);
    field[copy] = 0;
}
