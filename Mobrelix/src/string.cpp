// String objects, conversions, comparison, parsing and formatting.
#include "internal.h"
#include <cwchar>
#include <cwctype>
#include <cstdio>

using namespace mobrelix;

namespace {

constexpr SIZE_T kMaxStringBytes = 0x7FFFFFF0;  // the length field is 32-bit

PMX_ANSI_STRING AllocateAnsiString(SIZE_T length) {
    if (length > kMaxStringBytes) return nullptr;
    PVOID body;
    if (ObrtlCreateObject(&body, offsetof(MX_ANSI_STRING, Buffer) + length + 1, nullptr) < 0) return nullptr;
    auto string = static_cast<PMX_ANSI_STRING>(body);
    string->Length = static_cast<ULONG>(length);
    string->Buffer[length] = 0;
    return string;
}

WCHAR FoldCase(WCHAR c) { return static_cast<WCHAR>(towupper(c)); }

}  // namespace

namespace mobrelix {

PMX_STRING AllocateString(SIZE_T length) {
    if (length > kMaxStringBytes || (length & 1)) return nullptr;
    PVOID body;
    if (ObrtlCreateObject(&body, offsetof(MX_STRING, Buffer) + length + sizeof(WCHAR), nullptr) < 0) return nullptr;
    auto string = static_cast<PMX_STRING>(body);
    string->Length = static_cast<ULONG>(length);
    string->Buffer[length / sizeof(WCHAR)] = 0;
    return string;
}

PMX_STRING StringFromWide(const std::wstring& text) {
    return rtlCreateStringEx(text.data(), text.size() * sizeof(WCHAR));
}

}  // namespace mobrelix

MOBRELIX_API PMX_STRING rtlCreateString(PCWSTR Text) {
    if (!Text) return nullptr;
    return rtlCreateStringEx(Text, wcslen(Text) * sizeof(WCHAR));
}

MOBRELIX_API PMX_STRING rtlCreateStringEx(PCWCH Buffer, SIZE_T Length) {
    Length &= ~SIZE_T(1);
    PMX_STRING string = AllocateString(Length);
    if (!string) return nullptr;
    if (Buffer) memcpy(string->Buffer, Buffer, Length);
    else memset(string->Buffer, 0, Length);
    return string;
}

MOBRELIX_API PMX_STRING rtlCreateStringFromAnsiEx(PCCH Buffer, SIZE_T Length, UINT CodePage) {
    if (!Buffer || Length > kMaxStringBytes) return nullptr;
    if (Length == 0) return AllocateString(0);
    int chars = MultiByteToWideChar(CodePage, 0, Buffer, static_cast<int>(Length), nullptr, 0);
    if (chars <= 0) return nullptr;
    PMX_STRING string = AllocateString(SIZE_T(chars) * sizeof(WCHAR));
    if (!string) return nullptr;
    MultiByteToWideChar(CodePage, 0, Buffer, static_cast<int>(Length), string->Buffer, chars);
    return string;
}

MOBRELIX_API PMX_STRING rtlCreateStringFromAnsi(PCSTR Text) {
    if (!Text) return nullptr;
    return rtlCreateStringFromAnsiEx(Text, strlen(Text), CP_ACP);
}

MOBRELIX_API PMX_ANSI_STRING rtlCreateAnsiStringFromUnicodeEx(PCWCH Buffer, SIZE_T Length, UINT CodePage) {
    if (!Buffer || Length > kMaxStringBytes) return nullptr;
    int chars = static_cast<int>(Length / sizeof(WCHAR));
    if (chars == 0) return AllocateAnsiString(0);
    int bytes = WideCharToMultiByte(CodePage, 0, Buffer, chars, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return nullptr;
    PMX_ANSI_STRING string = AllocateAnsiString(bytes);
    if (!string) return nullptr;
    WideCharToMultiByte(CodePage, 0, Buffer, chars, string->Buffer, bytes, nullptr, nullptr);
    return string;
}

MOBRELIX_API PMX_ANSI_STRING rtlCreateAnsiStringFromUnicode(PCWSTR Text) {
    if (!Text) return nullptr;
    return rtlCreateAnsiStringFromUnicodeEx(Text, wcslen(Text) * sizeof(WCHAR), CP_ACP);
}

MOBRELIX_API PCWSTR rtlGetString(PMX_STRING String) { return String ? String->Buffer : nullptr; }

MOBRELIX_API PCWSTR rtlGetStringOrEmpty(PMX_STRING String) { return String ? String->Buffer : L""; }

MOBRELIX_API PCWSTR rtlGetStringOrDefault(PMX_STRING String, PCWSTR Default) {
    return String ? String->Buffer : Default;
}

MOBRELIX_API VOID rtlInitializeStringRef(PMX_STRINGREF Ref, PCWSTR Text) {
    if (!Ref) return;
    Ref->Buffer = const_cast<PWCH>(Text ? Text : L"");
    Ref->Length = Text ? wcslen(Text) * sizeof(WCHAR) : 0;
}

MOBRELIX_API PMX_STRING rtlSubstring(PMX_STRING String, SIZE_T StartIndex, SIZE_T Count) {
    if (!String) return nullptr;
    SIZE_T chars = String->Length / sizeof(WCHAR);
    if (StartIndex > chars) StartIndex = chars;
    if (Count > chars - StartIndex) Count = chars - StartIndex;
    return rtlCreateStringEx(String->Buffer + StartIndex, Count * sizeof(WCHAR));
}

MOBRELIX_API LONG_PTR rtlFindStringInString(PMX_STRING String, SIZE_T StartIndex, PCWSTR SubString,
                                            BOOLEAN IgnoreCase) {
    if (!String || !SubString) return -1;
    SIZE_T chars = String->Length / sizeof(WCHAR);
    SIZE_T subChars = wcslen(SubString);
    if (StartIndex > chars || subChars > chars - StartIndex) return -1;
    for (SIZE_T i = StartIndex; i + subChars <= chars; i++) {
        SIZE_T j = 0;
        if (IgnoreCase) {
            while (j < subChars && FoldCase(String->Buffer[i + j]) == FoldCase(SubString[j])) j++;
        } else {
            while (j < subChars && String->Buffer[i + j] == SubString[j]) j++;
        }
        if (j == subChars) return static_cast<LONG_PTR>(i);
    }
    return -1;
}

MOBRELIX_API LONG rtlCompareString(PMX_STRING String1, PMX_STRING String2, BOOLEAN IgnoreCase) {
    if (!String1 || !String2) return (String1 ? 1 : 0) - (String2 ? 1 : 0);
    SIZE_T n1 = String1->Length / sizeof(WCHAR), n2 = String2->Length / sizeof(WCHAR);
    SIZE_T n = n1 < n2 ? n1 : n2;
    for (SIZE_T i = 0; i < n; i++) {
        WCHAR a = String1->Buffer[i], b = String2->Buffer[i];
        if (IgnoreCase) {
            a = FoldCase(a);
            b = FoldCase(b);
        }
        if (a != b) return a < b ? -1 : 1;
    }
    return n1 == n2 ? 0 : (n1 < n2 ? -1 : 1);
}

MOBRELIX_API BOOLEAN rtlStringToInteger64(PCWSTR Text, ULONG Base, PLONG64 Integer) {
    if (!Text || !Integer || Base == 1 || Base > 36) return FALSE;
    const WCHAR* p = Text;
    bool negative = false;
    if (*p == L'+' || *p == L'-') negative = *p++ == L'-';
    bool hexPrefix = p[0] == L'0' && (p[1] == L'x' || p[1] == L'X');
    if (Base == 0) {
        if (hexPrefix) {
            Base = 16;
            p += 2;
        } else if (p[0] == L'0' && p[1]) {
            Base = 8;
            p++;
        } else {
            Base = 10;
        }
    } else if (Base == 16 && hexPrefix) {
        p += 2;
    }
    if (!*p) return FALSE;
    ULONG64 value = 0;
    for (; *p; p++) {
        WCHAR c = *p;
        ULONG digit;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        else if (c >= L'a' && c <= L'z') digit = c - L'a' + 10;
        else if (c >= L'A' && c <= L'Z') digit = c - L'A' + 10;
        else return FALSE;
        if (digit >= Base) return FALSE;
        if (value > (~ULONG64(0) - digit) / Base) return FALSE;
        value = value * Base + digit;
    }
    *Integer = static_cast<LONG64>(negative ? ULONG64(0) - value : value);
    return TRUE;
}

MOBRELIX_API PMX_STRING rtlFormatStringV(PCWSTR Format, va_list ArgPtr) {
    if (!Format) return nullptr;
    // The Microsoft runtime's own formatter: %s is UTF-16 text in wide formats.
    va_list count;
    va_copy(count, ArgPtr);
    int chars = _vscwprintf(Format, count);
    va_end(count);
    if (chars < 0) return nullptr;
    PMX_STRING string = AllocateString(SIZE_T(chars) * sizeof(WCHAR));
    if (!string) return nullptr;
    _vsnwprintf(string->Buffer, chars + 1, Format, ArgPtr);
    string->Buffer[chars] = 0;
    return string;
}

MOBRELIX_API PMX_STRING rtlFormatString(PCWSTR Format, ...) {
    va_list args;
    va_start(args, Format);
    PMX_STRING string = rtlFormatStringV(Format, args);
    va_end(args);
    return string;
}

// Gives the same result as rtlFormatString, with wide text in and out.
MOBRELIX_API PMX_STRING rtlaFormatString(PCWSTR Format, ...) {
    va_list args;
    va_start(args, Format);
    PMX_STRING string = rtlFormatStringV(Format, args);
    va_end(args);
    return string;
}

namespace mobrelix {

std::wstring FormatUnsigned(ULONG64 value, bool group, bool hex) {
    WCHAR digits[32];
    int n = 0;
    ULONG base = hex ? 16 : 10;
    do {
        ULONG d = static_cast<ULONG>(value % base);
        digits[n++] = static_cast<WCHAR>(d < 10 ? L'0' + d : L'a' + d - 10);
        value /= base;
    } while (value);
    std::wstring text;
    for (int i = n - 1; i >= 0; i--) {
        text += digits[i];
        if (group && !hex && i > 0 && i % 3 == 0) text += L',';
    }
    return text;
}

std::wstring FormatDouble(double value, unsigned precision, bool group) {
    if (precision > 30) precision = 30;
    WCHAR buffer[384];
    int n = _snwprintf(buffer, ARRAYSIZE(buffer) - 1, L"%.*f", static_cast<int>(precision), value);
    if (n < 0) return L"";
    buffer[n] = 0;
    std::wstring text(buffer);
    if (!group) return text;
    size_t start = (text[0] == L'-') ? 1 : 0;
    size_t end = text.find(L'.');
    if (end == std::wstring::npos) end = text.size();
    for (size_t i = end; i > start + 3; i -= 3) text.insert(i - 3, 1, L',');
    return text;
}

}  // namespace mobrelix

namespace {

std::wstring Padded(std::wstring text, const MX_FORMAT& f) {
    if ((f.Flags & MX_FORMAT_PAD_ZEROS) && text.size() < f.Width) {
        size_t at = (!text.empty() && text[0] == L'-') ? 1 : 0;
        text.insert(at, f.Width - text.size(), L'0');
    }
    return text;
}

std::wstring SignedText(LONG64 value, const MX_FORMAT& f) {
    bool group = f.Flags & MX_FORMAT_GROUP_DIGITS;
    ULONG64 magnitude = value < 0 ? ULONG64(0) - ULONG64(value) : ULONG64(value);
    std::wstring digits = FormatUnsigned(magnitude, group);
    return Padded(value < 0 ? L"-" + digits : digits, f);
}

std::wstring UnsignedText(ULONG64 value, const MX_FORMAT& f) {
    return Padded(FormatUnsigned(value, f.Flags & MX_FORMAT_GROUP_DIGITS, f.Flags & MX_FORMAT_HEX), f);
}

}  // namespace

MOBRELIX_API PMX_STRING rtlFormat(const MX_FORMAT* Format, ULONG Count, SIZE_T InitialCapacity) {
    if (!Format && Count) return nullptr;
    try {
        std::wstring text;
        text.reserve(InitialCapacity / sizeof(WCHAR));
        for (ULONG i = 0; i < Count; i++) {
            const MX_FORMAT& f = Format[i];
            switch (f.Type) {
                case MxFormatText:
                    if (f.u.Text) text += f.u.Text;
                    break;
                case MxFormatString:
                    if (f.u.String) text.append(f.u.String->Buffer, f.u.String->Length / sizeof(WCHAR));
                    break;
                case MxFormatChar:
                    text += f.u.Char;
                    break;
                case MxFormatInt32:
                    text += SignedText(f.u.Int32, f);
                    break;
                case MxFormatUInt32:
                    text += UnsignedText(f.u.UInt32, f);
                    break;
                case MxFormatInt64:
                    text += SignedText(f.u.Int64, f);
                    break;
                case MxFormatUInt64:
                    text += UnsignedText(f.u.UInt64, f);
                    break;
                case MxFormatDouble:
                    text += FormatDouble(f.u.Double, (f.Flags & MX_FORMAT_USE_PRECISION) ? f.Precision : 6,
                                         f.Flags & MX_FORMAT_GROUP_DIGITS);
                    break;
                case MxFormatSize:
                    text += FormatSizeText(f.u.UInt64, ULONG(-1));
                    break;
                default:
                    break;
            }
        }
        return StringFromWide(text);
    } catch (...) {
        return nullptr;
    }
}

MOBRELIX_API PMX_STRING rtlBufferToHexString(const UCHAR* Buffer, ULONG Length) {
    if (!Buffer || Length > kMaxStringBytes / 4) return nullptr;
    PMX_STRING string = AllocateString(SIZE_T(Length) * 2 * sizeof(WCHAR));
    if (!string) return nullptr;
    static const WCHAR kDigits[] = L"0123456789abcdef";
    for (ULONG i = 0; i < Length; i++) {
        string->Buffer[2 * i] = kDigits[Buffer[i] >> 4];
        string->Buffer[2 * i + 1] = kDigits[Buffer[i] & 15];
    }
    return string;
}
