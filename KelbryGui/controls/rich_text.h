// The formatted-text renderer: short texts in mixed fonts and colours, described with a small
// tag language, drawn into a rectangle with long runs wrapped at blanks.
//
//   <B> </B>  <I> </I>  <UL> </UL>           bold, italic, underline on and off
//   <FONT COLOR=.. SIZE=.. FACE=..> </FONT>   colour "#RRGGBB" (or "#0xRRGGBB") or WINDOW,
//                                             WINDOWTEXT, BUTTONFACE, BUTTONTEXT; size 1-7;
//                                             face name
//   <DIV ALIGN=LEFT|CENTER|RIGHT> </DIV>      alignment within what is left of the line
//   <BR>, a line feed                         line breaks
//   &nbsp; &quot; &apos; &amp; &lt; &gt;      entities
// Tags and attribute values are case-insensitive; unknown tags are skipped.
//
// The text is split once into runs, fonts and styles and kept while the text, rectangle,
// colours and base font stay the same. GUI thread only; a value member of its window.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class CRichTextRender {
public:
    enum TokenKind { kTokenText = 0, kTokenEntity = 1, kTokenStyle = 2, kTokenBreak = 3 };
    enum Alignment { kAlignLeft = 0, kAlignCenter = 1, kAlignRight = 2 };

    struct Font {
        HFONT font;
        LOGFONTW logFont;
        TEXTMETRICW metrics;
    };
    struct Style {
        int font;
        COLORREF text;
        COLORREF back;
        int alignment;
    };
    // kind; source characters covered; value (text: line height so far; entity: the character;
    // style: its index; break: the line height, 0 = the height of "X" measured when drawn).
    struct Token {
        int kind;
        int count;
        int value;
    };

    CRichTextRender() = default;
    ~CRichTextRender() { Clear(); }
    CRichTextRender(const CRichTextRender&) = delete;
    CRichTextRender& operator=(const CRichTextRender&) = delete;

    // Draws the text over what the rectangle already shows (no background). The device context
    // is left as it was found.
    void DrawTransparent(HDC dc, int left, int top, int right, int bottom, LPCWSTR text, COLORREF textColor,
                         HFONT baseFont);

    // Splits the text into tokens, fonts and styles (used by the drawing).
    void Parse(HDC dc, const RECT& rect, LPCWSTR text, COLORREF textColor, COLORREF backColor, HFONT baseFont);
    // Deletes the fonts and empties the tables.
    void Clear();

    static DWORD HashText(LPCWSTR text);
    // What the text shows, without its tags: entities as their characters, "<BR>" as a line break.
    static std::wstring PlainText(const std::wstring& text);

    const std::vector<Token>& GetTokens() const { return tokens_; }
    const std::vector<Style>& GetStyles() const { return styles_; }
    const std::vector<Font>& GetFonts() const { return fonts_; }
    int GetParseCount() const { return parseCount_; }

private:
    bool NeedsParse(const RECT& rect, DWORD hash, LPCWSTR text, COLORREF textColor, COLORREF backColor,
                    HFONT baseFont) const;
    int FindOrAddFont(HDC dc, const LOGFONTW& description);
    int FindOrAddStyle(const Style& style);
    size_t ReadTag(LPCWSTR text, size_t length, size_t at, HDC dc);
    void ApplyFontAttributes(const std::wstring& attributes);
    void ApplyDivAttributes(const std::wstring& attributes);
    void DrawPiece(HDC dc, LPCWSTR text, int count, int& x, int y, const RECT& area, int alignment);
    void DrawRun(HDC dc, LPCWSTR text, int count, int lineHeight, int& x, int& y, const RECT& area, int alignment);

    RECT rect_ = {0, 0, 0, 0};
    int textColor_ = -1;
    int backColor_ = -1;
    WORD marginX_ = 0;
    WORD marginY_ = 0;
    HFONT baseFont_ = nullptr;  // borrowed
    DWORD hash_ = 0;
    std::wstring text_;  // with the hash: a text that only shares the hash never reuses the tokens
    bool reparse_ = true;
    bool wordWrap_ = true;

    std::vector<Font> fonts_;
    std::vector<Style> styles_;
    std::vector<Token> tokens_;
    std::vector<int> styleStack_;

    // Parse state.
    LOGFONTW current_ = {};
    Style style_ = {0, 0, 0, 0};
    int lineHeight_ = 0;
    int parseCount_ = 0;
};
