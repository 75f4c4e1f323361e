#include "controls/rich_text.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>

namespace {

struct Entity {
    const wchar_t* text;
    wchar_t character;
};
const Entity kEntities[] = {
    {L"&nbsp;", L' '}, {L"&quot;", L'"'}, {L"&apos;", L'\''}, {L"&amp;", L'&'}, {L"&lt;", L'<'}, {L"&gt;", L'>'},
};

// The entity that the text starts with, or null.
const Entity* EntityAt(LPCWSTR text) {
    for (const Entity& entity : kEntities)
        if (wcsncmp(text, entity.text, wcslen(entity.text)) == 0) return &entity;
    return nullptr;
}

constexpr size_t kMaxTagName = 14;
// Attribute text beyond this length is ignored, but the scan still runs on to the closing ">".
constexpr size_t kMaxAttributes = 126;
constexpr int kBreakGap = 6;

struct SizeStep {
    int size;
    int height;
};
// Positive heights are cell heights to GDI. Size 3 has no entry and gets the default of 24,
// between 20 and 27.
const SizeStep kSizes[] = {{1, 15}, {2, 20}, {4, 27}, {5, 36}, {6, 48}, {7, 72}};
constexpr int kDefaultSizeHeight = 24;

struct NamedColor {
    const wchar_t* name;
    int sysColor;
};
const NamedColor kNamedColors[] = {
    {L"WINDOW", COLOR_WINDOW},
    {L"WINDOWTEXT", COLOR_WINDOWTEXT},
    {L"BUTTONFACE", COLOR_BTNFACE},
    {L"BUTTONTEXT", COLOR_BTNTEXT},
};

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\r' || c == L'\n'; }

// Face names are compared as whole LOGFONTW records: nothing may follow the terminator.
void SetFaceName(LOGFONTW& font, const wchar_t* face, size_t length) {
    std::memset(font.lfFaceName, 0, sizeof(font.lfFaceName));
    std::wmemcpy(font.lfFaceName, face, std::min<size_t>(length, LF_FACESIZE - 1));
}

LOGFONTW DescriptionOf(HDC dc, HFONT font) {
    LOGFONTW lf = {};
    if (font == nullptr || ::GetObjectW(font, sizeof(lf), &lf) != sizeof(lf)) {
        HGDIOBJ current = ::GetCurrentObject(dc, OBJ_FONT);
        if (current == nullptr || ::GetObjectW(current, sizeof(lf), &lf) != sizeof(lf))
            ::GetObjectW(::GetStockObject(DEFAULT_GUI_FONT), sizeof(lf), &lf);
    }
    const std::wstring face(lf.lfFaceName, wcsnlen(lf.lfFaceName, LF_FACESIZE));
    SetFaceName(lf, face.c_str(), face.size());
    return lf;
}

UINT AlignmentFormat(int alignment) {
    switch (alignment) {
        case CRichTextRender::kAlignCenter:
            return DT_CENTER;
        case CRichTextRender::kAlignRight:
            return DT_RIGHT;
        default:
            return DT_LEFT;
    }
}

// The value of an attribute in upper-cased attribute text: the name with its leading blank,
// blanks, "=", blanks, then a quoted value or a run of letters, digits, "-" and "#".
bool FindAttribute(const std::wstring& attributes, const wchar_t* name, std::wstring* value) {
    const size_t nameLength = wcslen(name);
    for (size_t at = attributes.find(name); at != std::wstring::npos; at = attributes.find(name, at + 1)) {
        size_t p = at + nameLength;
        while (p < attributes.size() && IsBlank(attributes[p])) ++p;
        if (p >= attributes.size() || attributes[p] != L'=') continue;
        ++p;
        while (p < attributes.size() && IsBlank(attributes[p])) ++p;
        if (p < attributes.size() && (attributes[p] == L'"' || attributes[p] == L'\'')) {
            const size_t end = attributes.find(attributes[p], p + 1);
            *value = attributes.substr(p + 1, end == std::wstring::npos ? std::wstring::npos : end - p - 1);
            return true;
        }
        size_t end = p;
        while (end < attributes.size() &&
               (std::iswalnum(attributes[end]) || attributes[end] == L'-' || attributes[end] == L'#'))
            ++end;
        *value = attributes.substr(p, end - p);
        return true;
    }
    return false;
}

COLORREF ParseColor(const std::wstring& value) {
    if (!value.empty() && value[0] == L'#') {
        const wchar_t* digits = value.c_str() + 1;
        if (digits[0] == L'0' && digits[1] == L'X') digits += 2;
        const unsigned long rgb = wcstoul(digits, nullptr, 16);
        return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    }
    for (const NamedColor& named : kNamedColors)
        if (value == named.name) return ::GetSysColor(named.sysColor);
    return RGB(0, 0, 0);
}

int HeightOfSize(const std::wstring& value) {
    const int size = _wtoi(value.c_str());
    for (const SizeStep& step : kSizes)
        if (step.size == size) return step.height;
    return kDefaultSizeHeight;
}

}  // namespace

DWORD CRichTextRender::HashText(LPCWSTR text) {
    DWORD hash = 0;
    if (text == nullptr) return 0;
    for (; *text; ++text) hash = hash * 33 + static_cast<WORD>(*text);
    return hash;
}

void CRichTextRender::Clear() {
    for (Font& font : fonts_)
        if (font.font) ::DeleteObject(font.font);
    fonts_.clear();
    styles_.clear();
    tokens_.clear();
    styleStack_.clear();
}

bool CRichTextRender::NeedsParse(const RECT& rect, DWORD hash, LPCWSTR text, COLORREF textColor, COLORREF backColor,
                                 HFONT baseFont) const {
    return reparse_ || hash != hash_ || text_ != (text ? text : L"") || static_cast<int>(textColor) != textColor_ ||
           static_cast<int>(backColor) != backColor_ || baseFont != baseFont_ || !::EqualRect(&rect, &rect_);
}

int CRichTextRender::FindOrAddFont(HDC dc, const LOGFONTW& description) {
    for (size_t i = 0; i < fonts_.size(); ++i)
        if (std::memcmp(&fonts_[i].logFont, &description, sizeof(LOGFONTW)) == 0) return static_cast<int>(i);
    Font entry = {::CreateFontIndirectW(&description), description, {}};
    if (entry.font == nullptr) return 0;  // the base font stands in
    HGDIOBJ old = ::SelectObject(dc, entry.font);
    ::GetTextMetricsW(dc, &entry.metrics);
    ::SelectObject(dc, old);
    fonts_.push_back(entry);
    return static_cast<int>(fonts_.size() - 1);
}

int CRichTextRender::FindOrAddStyle(const Style& style) {
    for (size_t i = 0; i < styles_.size(); ++i) {
        const Style& s = styles_[i];
        if (s.font == style.font && s.text == style.text && s.back == style.back && s.alignment == style.alignment)
            return static_cast<int>(i);
    }
    styles_.push_back(style);
    return static_cast<int>(styles_.size() - 1);
}

void CRichTextRender::ApplyFontAttributes(const std::wstring& attributes) {
    std::wstring value;
    if (FindAttribute(attributes, L" COLOR", &value)) style_.text = ParseColor(value);
    if (FindAttribute(attributes, L" SIZE", &value)) current_.lfHeight = HeightOfSize(value);
    if (FindAttribute(attributes, L" FACE", &value)) SetFaceName(current_, value.c_str(), value.size());
}

void CRichTextRender::ApplyDivAttributes(const std::wstring& attributes) {
    std::wstring value;
    if (!FindAttribute(attributes, L" ALIGN", &value)) return;
    if (value == L"CENTER") style_.alignment = kAlignCenter;
    else if (value == L"LEFT") style_.alignment = kAlignLeft;
    else if (value == L"RIGHT") style_.alignment = kAlignRight;
}

std::wstring CRichTextRender::PlainText(const std::wstring& text) {
    std::wstring plain;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == L'<') {
            const size_t close = text.find(L'>', i);
            const size_t end = close == std::wstring::npos ? text.size() : close + 1;
            std::wstring name = text.substr(i + 1, std::min(end - i - 1, size_t(2)));
            for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
            if (name == L"BR" && (end - i == 4 || IsBlank(text[i + 3]))) plain += L'\n';
            i = end;
            continue;
        }
        const Entity* found = text[i] == L'&' ? EntityAt(text.c_str() + i) : nullptr;
        if (found != nullptr) {
            plain += found->character;
            i += wcslen(found->text);
        } else {
            plain += text[i++];
        }
    }
    return plain;
}

// Reads the tag that starts at text[at] ("<") and returns where the scan goes on.
size_t CRichTextRender::ReadTag(LPCWSTR text, size_t length, size_t at, HDC dc) {
    size_t nameEnd = at + 1;
    while (nameEnd < length && !IsBlank(text[nameEnd]) && text[nameEnd] != L'>') ++nameEnd;
    size_t close = nameEnd;
    while (close < length && text[close] != L'>') ++close;
    const size_t next = close < length ? close + 1 : length;

    std::wstring name(text + at + 1, nameEnd - at - 1);
    std::wstring attributes(text + nameEnd, std::min(close - nameEnd, kMaxAttributes));
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
    for (wchar_t& c : attributes) c = static_cast<wchar_t>(std::towupper(c));
    if (name.size() > kMaxTagName) name.clear();  // no tag has such a name

    auto pop = [this] {
        // A closing tag without its opening one returns to the base style.
        int index = 0;
        if (!styleStack_.empty()) {
            index = styleStack_.back();
            styleStack_.pop_back();
        }
        style_ = styles_[static_cast<size_t>(index)];
        current_ = fonts_[static_cast<size_t>(style_.font)].logFont;
    };

    if (name == L"B") current_.lfWeight = FW_BOLD;
    else if (name == L"/B") current_.lfWeight = FW_NORMAL;
    else if (name == L"I") current_.lfItalic = TRUE;
    else if (name == L"/I") current_.lfItalic = FALSE;
    else if (name == L"UL") current_.lfUnderline = TRUE;
    else if (name == L"/UL") current_.lfUnderline = FALSE;
    else if (name == L"FONT" || name == L"DIV") {
        // The closing tag brings back font, colour and alignment of before the opening tag.
        styleStack_.push_back(FindOrAddStyle(style_));
        if (name == L"FONT") ApplyFontAttributes(attributes);
        else ApplyDivAttributes(attributes);
    } else if (name == L"/FONT" || name == L"/DIV") {
        pop();
    } else if (name == L"BR") {
        lineHeight_ += kBreakGap;
        tokens_.push_back({kTokenBreak, 0, lineHeight_});
        lineHeight_ = kBreakGap;
    }

    style_.font = FindOrAddFont(dc, current_);
    tokens_.push_back({kTokenStyle, static_cast<int>(next - at), FindOrAddStyle(style_)});
    return next;
}

void CRichTextRender::Parse(HDC dc, const RECT& rect, LPCWSTR text, COLORREF textColor, COLORREF backColor,
                            HFONT baseFont) {
    Clear();
    ++parseCount_;
    reparse_ = false;
    rect_ = rect;
    textColor_ = static_cast<int>(textColor);
    backColor_ = static_cast<int>(backColor);
    baseFont_ = baseFont;
    hash_ = HashText(text);
    text_ = text ? text : L"";
    if (text == nullptr) return;

    const LOGFONTW base = DescriptionOf(dc, baseFont);
    Font first = {::CreateFontIndirectW(&base), base, {}};
    HGDIOBJ old = ::SelectObject(dc, first.font ? first.font : ::GetStockObject(DEFAULT_GUI_FONT));
    ::GetTextMetricsW(dc, &first.metrics);
    ::SelectObject(dc, old);
    fonts_.push_back(first);
    styles_.push_back({0, textColor, backColor, kAlignLeft});
    tokens_.push_back({kTokenStyle, 0, 0});
    current_ = base;
    style_ = styles_[0];
    lineHeight_ = 0;

    const size_t length = text_.size();
    size_t runStart = 0;
    auto closeRun = [&](size_t end) {
        if (end > runStart) tokens_.push_back({kTokenText, static_cast<int>(end - runStart), lineHeight_});
    };
    size_t i = 0;
    while (i < length) {
        const wchar_t c = text[i];
        if (c == L'&') {
            if (const Entity* found = EntityAt(text + i)) {
                closeRun(i);
                const size_t count = wcslen(found->text);
                tokens_.push_back({kTokenEntity, static_cast<int>(count), found->character});
                i += count;
                runStart = i;
                continue;
            }
            // Any other "&" is a plain character.
        } else if (c == L'\n') {
            closeRun(i);
            tokens_.push_back({kTokenBreak, 1, lineHeight_});
            lineHeight_ = 0;
            runStart = ++i;
            continue;
        } else if (c == L'<') {
            closeRun(i);
            i = ReadTag(text, length, i, dc);
            runStart = i;
            continue;
        }
        lineHeight_ =
            std::max(lineHeight_, static_cast<int>(fonts_[static_cast<size_t>(style_.font)].metrics.tmHeight));
        ++i;
    }
    closeRun(length);
}

void CRichTextRender::DrawPiece(HDC dc, LPCWSTR text, int count, int& x, int y, const RECT& area, int alignment) {
    RECT r = {x, y, area.right, area.bottom};
    ::DrawTextW(dc, text, count, &r, DT_SINGLELINE | DT_NOPREFIX | AlignmentFormat(alignment));
    SIZE size = {0, 0};
    ::GetTextExtentPoint32W(dc, text, count, &size);
    x += size.cx;
}

// A run wraps at its last blank that still fits on the line; a run without such a blank stays
// on the current line and is cut by the rectangle.
void CRichTextRender::DrawRun(HDC dc, LPCWSTR text, int count, int lineHeight, int& x, int& y, const RECT& area,
                              int alignment) {
    std::vector<int> widths(static_cast<size_t>(count));
    while (count > 0) {
        SIZE size = {0, 0};
        ::GetTextExtentExPointW(dc, text, count, 0, nullptr, widths.data(), &size);
        if (x + size.cx <= area.right) break;
        int cut = 0;
        for (int k = count - 1; k >= 0; --k) {
            if (text[k] == L' ' && x + widths[static_cast<size_t>(k)] <= area.right) {
                cut = k + 1;
                break;
            }
        }
        if (cut == 0) break;
        int ignored = x;
        DrawPiece(dc, text, cut, ignored, y, area, alignment);
        if (cut == count) {
            x = ignored;
            return;
        }
        x = area.left;
        y += lineHeight;
        text += cut;
        count -= cut;
    }
    if (count > 0) DrawPiece(dc, text, count, x, y, area, alignment);
}

void CRichTextRender::DrawTransparent(HDC dc, int left, int top, int right, int bottom, LPCWSTR text,
                                      COLORREF textColor, HFONT baseFont) {
    if (dc == nullptr) return;
    const int saved = ::SaveDC(dc);
    const RECT rect = {left, top, right, bottom};
    const COLORREF back = ::GetSysColor(COLOR_BTNFACE);
    if (NeedsParse(rect, HashText(text), text, textColor, back, baseFont))
        Parse(dc, rect, text, textColor, back, baseFont);
    if (text != nullptr) {
        RECT area = rect;
        ::InflateRect(&area, -static_cast<int>(marginX_), -static_cast<int>(marginY_));
        ::SetBkMode(dc, TRANSPARENT);
        int x = area.left, y = area.top, alignment = kAlignLeft;
        const size_t length = text_.size();
        size_t at = 0;
        for (Token& token : tokens_) {
            const size_t count = static_cast<size_t>(token.count);
            if (at + count > length) break;
            switch (token.kind) {
                case kTokenStyle: {
                    const Style& style = styles_[static_cast<size_t>(token.value)];
                    ::SelectObject(dc, fonts_[static_cast<size_t>(style.font)].font);
                    ::SetTextColor(dc, style.text);
                    alignment = style.alignment;
                    break;
                }
                case kTokenEntity: {
                    const wchar_t character = static_cast<wchar_t>(token.value);
                    DrawPiece(dc, &character, 1, x, y, area, alignment);
                    break;
                }
                case kTokenBreak:
                    if (token.value == 0) {
                        SIZE size = {0, 0};
                        ::GetTextExtentPoint32W(dc, L"X", 1, &size);
                        token.value = size.cy;
                    }
                    x = area.left;
                    y += token.value;
                    break;
                default:
                    if (wordWrap_) DrawRun(dc, text + at, token.count, token.value, x, y, area, alignment);
                    else DrawPiece(dc, text + at, token.count, x, y, area, alignment);
                    break;
            }
            at += count;
        }
    }
    ::RestoreDC(dc, saved);
}
