#include "skin_theme.h"

#include <skins/skins.h>

#include <cwchar>
#include <mutex>

namespace skins {
namespace {

// The "blue" theme, one entry per colour index.
constexpr COLORREF kBlueColors[SKIN_COLOR_COUNT] = {
    RGB(244, 249, 255),  // 0 page background
    RGB(232, 242, 252),  // 1 filler
    RGB(222, 235, 250),  // 2 main window band 1 top
    RGB(238, 245, 253),  // 3
    RGB(247, 251, 255),  // 4
    RGB(229, 239, 251),  // 5 main window bottom
    RGB(236, 244, 253),  // 6 status panel top
    RGB(214, 229, 247),  // 7 status panel middle
    RGB(204, 222, 244),  // 8 status panel lower part
    RGB(180, 205, 235),  // 9
    RGB(120, 160, 210),  // 10
    RGB(28, 60, 108),    // 11 status text, button text
    RGB(251, 253, 255),  // 12 header top
    RGB(233, 242, 252),  // 13 header split
    RGB(220, 233, 249),  // 14 header lower
    RGB(198, 217, 240),  // 15 row separator end
    RGB(160, 190, 225),  // 16
    RGB(168, 193, 224),  // 17 header dark separator
    RGB(30, 56, 96),     // 18 header text
    RGB(200, 218, 240),  // 19 header light separator, list border
    RGB(204, 222, 245),  // 20 pressed header column
    RGB(230, 240, 252),  // 21
    RGB(210, 226, 246),  // 22
    RGB(190, 212, 240),  // 23
    RGB(160, 192, 230),  // 24
    RGB(130, 170, 220),  // 25
    RGB(100, 145, 205),  // 26
    RGB(70, 120, 190),   // 27
    RGB(45, 95, 170),    // 28
    RGB(30, 70, 140),    // 29
    RGB(20, 50, 110),    // 30
    RGB(10, 30, 80),     // 31
    RGB(214, 229, 244),  // 32 tab strip background, host background
    RGB(150, 180, 215),  // 33 strip and host outline
    RGB(120, 150, 190),  // 34 grip dots
    RGB(60, 80, 110),    // 35
    RGB(40, 62, 94),     // 36 unselected tab text
    RGB(10, 42, 92),     // 37 selected tab text
    RGB(255, 255, 255),  // 38
    RGB(172, 196, 224),  // 39 tab separator
    RGB(124, 160, 206),  // 40 selected tab outline, bottom bar
    RGB(230, 240, 250),  // 41
    RGB(228, 239, 252),  // 42 highlighted tab fill
    RGB(200, 220, 245),  // 43
    RGB(0, 72, 152),     // 44 highlighted tab text
    RGB(238, 245, 253),  // 45 caption capsule outer
    RGB(212, 229, 248),  // 46 caption capsule middle
    RGB(150, 182, 222),  // 47 caption capsule outline
    RGB(90, 120, 160),   // 48
    RGB(255, 255, 255),  // 49 selected tab band top
    RGB(243, 249, 255),  // 50 selected tab body
    RGB(90, 235, 110),   // 51 tray graph line 1
    RGB(100, 180, 255),  // 52 tray graph line 2
    RGB(70, 200, 90),    // 53 tray graph fill 1
    RGB(70, 150, 240),   // 54 tray graph fill 2
    RGB(214, 229, 247),  // 55 history group band top
    RGB(188, 210, 238),  // 56 history group band bottom
    RGB(249, 252, 255),  // 57 group box upper half
    RGB(224, 236, 251),  // 58 group box lower half
    RGB(138, 170, 214),  // 59 group box outline
    RGB(28, 60, 108),    // 60 group box text
    RGB(0, 150, 60),     // 61 safe
    RGB(0, 100, 200),    // 62 normal
    RGB(205, 135, 0),    // 63 reminder
    RGB(232, 92, 0),     // 64 warning
    RGB(218, 0, 0),      // 65 danger
    RGB(128, 128, 128),  // 66 any other level text
    RGB(0, 102, 204),    // 67 scan in progress
};

const wchar_t* const kTexts[SKIN_TEXT_COUNT] = {
    L"等待扫描...",
};

struct FontLook {
    int height;
    int weight;
};
constexpr FontLook kFonts[SKIN_FONT_COUNT] = {{12, FW_NORMAL}, {12, FW_BOLD}, {16, FW_BOLD}, {13, FW_BOLD}};

std::mutex g_font_lock;
HFONT g_fonts[SKIN_FONT_COUNT];

// Chinese texts need a face with the GB2312 glyphs; the character set lets the font mapper
// choose a suitable face where this one is missing.
HFONT MakeFont(int height, int weight) {
    LOGFONTW lf{};
    lf.lfHeight = -height;
    lf.lfWeight = weight;
    lf.lfCharSet = GB2312_CHARSET;
    lf.lfOutPrecision = OUT_TT_PRECIS;
    lf.lfQuality = ANTIALIASED_QUALITY;
    wcscpy(lf.lfFaceName, L"Microsoft YaHei");
    return CreateFontIndirectW(&lf);
}

}  // namespace

COLORREF ThemeColor(int index) {
    if (index < 0 || index >= SKIN_COLOR_COUNT) return CLR_INVALID;
    return kBlueColors[index];
}

bool SelectTheme(const wchar_t* name) { return name != nullptr && _wcsicmp(name, L"blue") == 0; }

HFONT ThemeFont(int index) {
    if (index < 0 || index >= SKIN_FONT_COUNT) return nullptr;
    std::lock_guard<std::mutex> guard(g_font_lock);
    if (g_fonts[index] == nullptr) g_fonts[index] = MakeFont(kFonts[index].height, kFonts[index].weight);
    return g_fonts[index];
}

HFONT PictureFont(int height, bool bold) { return MakeFont(height, bold ? FW_BOLD : FW_NORMAL); }

const wchar_t* ThemeText(int index) {
    if (index < 0 || index >= SKIN_TEXT_COUNT) return nullptr;
    return kTexts[index];
}

}  // namespace skins
