// Sizes, date-times and time spans as texts for the user.
#include "internal.h"
#include <cstdio>

using namespace mobrelix;

namespace {

const WCHAR* const kSizeUnits[] = {L"B", L"KB", L"MB", L"GB", L"TB"};
constexpr ULONG kLargestUnit = 4;
// Without an explicit unit the texts stop at GB: the lists sort sizes by reading these
// texts back and know the units up to GB.
constexpr ULONG kDefaultLargestUnit = 3;

constexpr LONG64 kTicksPerSecond = 10000000;
constexpr ULONG64 kTicks1601To1970 = 116444736000000000ULL;

bool ValidTime(const SYSTEMTIME& t) {
    return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 && t.wDay <= 31 &&
           t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60;
}

bool UtcFileTimeToLocal(ULONG64 ticks, SYSTEMTIME* local) {
    FILETIME ft;
    ft.dwLowDateTime = static_cast<DWORD>(ticks);
    ft.dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    SYSTEMTIME utc;
    if (!FileTimeToSystemTime(&ft, &utc)) return false;
    // The zone rules of that date (not of today) decide the offset.
    return SystemTimeToTzSpecificLocalTime(nullptr, &utc, local) != FALSE;
}

}  // namespace

namespace mobrelix {

std::wstring FormatSizeText(ULONG64 size, ULONG maxUnit) {
    if (maxUnit > kLargestUnit) maxUnit = kDefaultLargestUnit;
    ULONG unit = 0;
    double value = static_cast<double>(size);
    while (unit < maxUnit && value >= 1024.0) {
        value /= 1024.0;
        unit++;
    }
    std::wstring number;
    if (unit == 0) {
        number = FormatUnsigned(size, true);
    } else {
        number = FormatDouble(value, 2, true);
        size_t dot = number.find(L'.');
        if (dot != std::wstring::npos) {
            size_t end = number.find_last_not_of(L'0');
            number.erase(end == dot ? dot : end + 1);
        }
    }
    return number + L" " + kSizeUnits[unit];
}

}  // namespace mobrelix

MOBRELIX_API PMX_STRING rtlFormatSize(ULONG64 Size, ULONG MaxSizeUnit) {
    // Building the text can throw when memory runs out; the exported function reports that as null
    // instead of letting the exception out.
    try {
        return StringFromWide(FormatSizeText(Size, MaxSizeUnit));
    } catch (...) {
        return nullptr;
    }
}

MOBRELIX_API BOOLEAN rtlUtcToLocalTime(ULONG SecondsSince1970, PSYSTEMTIME LocalTime) {
    if (!LocalTime) return FALSE;
    return UtcFileTimeToLocal(ULONG64(SecondsSince1970) * kTicksPerSecond + kTicks1601To1970, LocalTime);
}

MOBRELIX_API PMX_STRING rtlFormatDateTime(const SYSTEMTIME* Time) {
    if (!Time || !ValidTime(*Time)) return nullptr;
    return rtlFormatString(L"%04u-%02u-%02u %02u:%02u:%02u", Time->wYear, Time->wMonth, Time->wDay, Time->wHour,
                           Time->wMinute, Time->wSecond);
}

MOBRELIX_API PMX_STRING rtlFormatLargeIntegerTime(const LARGE_INTEGER* UtcTime) {
    if (!UtcTime || UtcTime->QuadPart <= 0) return nullptr;
    SYSTEMTIME local;
    if (!UtcFileTimeToLocal(static_cast<ULONG64>(UtcTime->QuadPart), &local)) return nullptr;
    return rtlFormatDateTime(&local);
}

MOBRELIX_API PWSTR rtlPrintTimeSpan(PWSTR Buffer, LONG64 Ticks, ULONG Mode) {
    if (!Buffer) return nullptr;
    if (Ticks < 0) Ticks = 0;
    ULONG64 totalSeconds = static_cast<ULONG64>(Ticks) / kTicksPerSecond;
    ULONG milliseconds = static_cast<ULONG>((static_cast<ULONG64>(Ticks) / 10000) % 1000);
    ULONG seconds = static_cast<ULONG>(totalSeconds % 60);
    ULONG minutes = static_cast<ULONG>(totalSeconds / 60 % 60);
    ULONG64 hours = totalSeconds / 3600;
    switch (Mode) {
        case MX_TIMESPAN_DHMS:
            if (hours >= 24) {
                _snwprintf(Buffer, MX_TIMESPAN_STR_LEN, L"%I64u\x5929 %02I64u:%02u:%02u", hours / 24, hours % 24,
                           minutes, seconds);
                break;
            }
            _snwprintf(Buffer, MX_TIMESPAN_STR_LEN, L"%02I64u:%02u:%02u", hours, minutes, seconds);
            break;
        case MX_TIMESPAN_HMSM:
            _snwprintf(Buffer, MX_TIMESPAN_STR_LEN, L"%02I64u:%02u:%02u.%03u", hours, minutes, seconds, milliseconds);
            break;
        default:
            _snwprintf(Buffer, MX_TIMESPAN_STR_LEN, L"%02I64u:%02u:%02u", hours, minutes, seconds);
            break;
    }
    Buffer[MX_TIMESPAN_STR_LEN - 1] = 0;
    return Buffer;
}
