// Helpers shared by the library's own files.
#pragma once
#include <mobrelix/mobrelix.h>
#include <string>

namespace mobrelix {

// A string object with room for Length bytes of text (terminator added); text not set.
PMX_STRING AllocateString(SIZE_T length);
// A string object holding a copy of the text.
PMX_STRING StringFromWide(const std::wstring& text);
// Digits of an unsigned value, with "," between thousands when grouped.
std::wstring FormatUnsigned(ULONG64 value, bool group, bool hex = false);
// A value with Precision decimals; "," between thousands of the integer part when grouped.
std::wstring FormatDouble(double value, unsigned precision, bool group);
// The text rtlFormatSize gives.
std::wstring FormatSizeText(ULONG64 size, ULONG maxUnit);

}  // namespace mobrelix
