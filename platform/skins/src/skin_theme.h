// The theme: the colour table, the fonts and the texts of the skin.
#pragma once

#include <windows.h>

namespace skins {

// Colour of an index in the current theme, or CLR_INVALID.
COLORREF ThemeColor(int index);
// Selects a theme by name; FALSE (and "blue") for an unknown one.
bool SelectTheme(const wchar_t* name);
// The shared fonts; created on first use, owned by the skin.
HFONT ThemeFont(int index);
// A font for drawing the skin's own pictures and dialogs: pixel height, bold or not.
HFONT PictureFont(int height, bool bold);
const wchar_t* ThemeText(int index);

// The light-blue palette that pictures are drawn in.
namespace palette {
constexpr COLORREF kDeepBlue = RGB(24, 92, 170);
constexpr COLORREF kBlue = RGB(52, 132, 214);
constexpr COLORREF kSkyBlue = RGB(120, 180, 238);
constexpr COLORREF kPaleBlue = RGB(206, 227, 250);
constexpr COLORREF kIceBlue = RGB(236, 245, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGreen = RGB(40, 170, 80);
constexpr COLORREF kRed = RGB(214, 48, 40);
constexpr COLORREF kOrange = RGB(240, 150, 30);
constexpr COLORREF kGrey = RGB(140, 150, 165);
constexpr COLORREF kInk = RGB(30, 55, 95);
}  // namespace palette

}  // namespace skins
