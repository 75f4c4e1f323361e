// The formatted-text renderer: what the markup turns into (fonts, colours, alignment, breaks,
// entities) and what it draws.
#include <gtest/gtest.h>

#include "controls/rich_text.h"
#include <window_capture.h>

#include <string>
#include <vector>

namespace {

// Draws short marked-up strings into an in-memory white bitmap and checks CRichTextRender in two
// ways: by the tokens, styles and fonts it holds after a draw, and by the pixels left behind.
// Canvas owns the bitmap, device context and base font, and its Draw always passes kDefault as the
// text colour. The renderer is filled by drawing, so a test must draw before it reads tokens or
// styles. Tests that compare ink clear the canvas between draws, because the ink box would
// otherwise include the previous picture.
constexpr COLORREF kDefault = RGB(1, 2, 3);
constexpr COLORREF kRed = RGB(255, 0, 0);

// A white 32-bit canvas with the test font.
class Canvas {
public:
    Canvas(int width, int height) : width_(width), height_(height) {
        dc_ = ::CreateCompatibleDC(nullptr);
        bitmap_ = CreateTestBitmap(dc_, width, height, reinterpret_cast<void**>(&pixels_));
        old_ = ::SelectObject(dc_, bitmap_);
        font_ = ::CreateFontW(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, NONANTIALIASED_QUALITY, 0,
                              L"Tahoma");
        Clear();
    }
    ~Canvas() {
        ::SelectObject(dc_, old_);
        ::DeleteObject(bitmap_);
        ::DeleteDC(dc_);
        ::DeleteObject(font_);
    }
    void Clear() {
        ::GdiFlush();
        for (int i = 0; i < width_ * height_; ++i) pixels_[i] = 0xFFFFFF;
    }
    void Draw(CRichTextRender& render, const wchar_t* text, int right = -1) {
        render.DrawTransparent(dc_, 0, 0, right < 0 ? width_ : right, height_, text, kDefault, font_);
        ::GdiFlush();
    }
    COLORREF At(int x, int y) const {
        const DWORD p = pixels_[y * width_ + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    // The box around everything that is not white (empty when nothing was drawn).
    RECT Ink() const {
        RECT box = {width_, height_, 0, 0};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if ((pixels_[y * width_ + x] & 0xFFFFFF) != 0xFFFFFF) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    }
    bool HasColor(COLORREF color) const {
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (At(x, y) == color) return true;
        return false;
    }
    int BaseHeight() const {
        HGDIOBJ old = ::SelectObject(dc_, font_);
        TEXTMETRICW tm = {};
        ::GetTextMetricsW(dc_, &tm);
        ::SelectObject(dc_, old);
        return tm.tmHeight;
    }
    HDC dc() const { return dc_; }
    HFONT font() const { return font_; }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    DWORD* pixels_ = nullptr;
    HFONT font_;
};

// The style in effect at the end of the text.
const CRichTextRender::Style& LastStyle(const CRichTextRender& render) {
    int index = 0;
    for (const auto& token : render.GetTokens())
        if (token.kind == CRichTextRender::kTokenStyle) index = token.value;
    return render.GetStyles()[static_cast<size_t>(index)];
}

struct StyleCase {
    const wchar_t* markup;
    LONG weight;
    bool italic, underline;
    COLORREF color;
    LONG height;          // 0: the base font's
    const wchar_t* face;  // nullptr: the base font's
    int alignment;
};

// Must stay above the markup built from it, since namespace-scope objects in one source file are
// initialised in order of declaration.
const std::wstring kLongFace(40, L'F');
const std::wstring kLongFaceMarkup = L"<FONT FACE=\"" + kLongFace + L"\">x";

// Besides the plain tags, the rows fix the fallbacks: an unknown colour name gives black, size 9
// gives the same height as size 3, and unknown tags change nothing. A closing FONT also drops a B
// opened inside it, which is why that row expects normal weight.
const StyleCase kStyleCases[] = {
    {L"<B>x", FW_BOLD, false, false, kDefault, 0, nullptr, 0},
    {L"<B>a</B>x", FW_NORMAL, false, false, kDefault, 0, nullptr, 0},
    {L"<i>x", FW_NORMAL, true, false, kDefault, 0, nullptr, 0},
    {L"<UL>x", FW_NORMAL, false, true, kDefault, 0, nullptr, 0},
    {L"<B><I><UL>a</UL></I>x", FW_BOLD, false, false, kDefault, 0, nullptr, 0},
    {L"<FONT COLOR=\"#0xFF0000\">x", FW_NORMAL, false, false, kRed, 0, nullptr, 0},
    {L"<font color='#ff0000'>x", FW_NORMAL, false, false, kRed, 0, nullptr, 0},
    {L"<FONT COLOR=#00FF00>x", FW_NORMAL, false, false, RGB(0, 255, 0), 0, nullptr, 0},
    {L"<FONT COLOR=\"purple\">x", FW_NORMAL, false, false, RGB(0, 0, 0), 0, nullptr, 0},
    {L"<FONT SIZE=1>x", FW_NORMAL, false, false, kDefault, 15, nullptr, 0},
    {L"<FONT SIZE=3>x", FW_NORMAL, false, false, kDefault, 24, nullptr, 0},
    {L"<FONT SIZE=9>x", FW_NORMAL, false, false, kDefault, 24, nullptr, 0},
    {L"<FONT SIZE=\"7\">x", FW_NORMAL, false, false, kDefault, 72, nullptr, 0},
    {L"<FONT FACE=\"Courier New\" COLOR=#FF0000>x", FW_NORMAL, false, false, kRed, 0, L"COURIER NEW", 0},
    // Closing tags bring back what was before the opening one; stray ones fall back to the base.
    {L"<FONT COLOR=#FF0000 SIZE=5><B>a</FONT>x", FW_NORMAL, false, false, kDefault, 0, nullptr, 0},
    {L"<FONT COLOR=#FF0000>a<FONT SIZE=6>b</FONT>x", FW_NORMAL, false, false, kRed, 0, nullptr, 0},
    {L"</FONT></DIV>x", FW_NORMAL, false, false, kDefault, 0, nullptr, 0},
    {L"<FONT COLOR=#00FF00>a</FONT", FW_NORMAL, false, false, kDefault, 0, nullptr, 0},  // no ">" at the end
    {L"<DIV ALIGN=center>x", FW_NORMAL, false, false, kDefault, 0, nullptr, 1},
    {L"<div align='Right'>x", FW_NORMAL, false, false, kDefault, 0, nullptr, 2},
    {L"<DIV ALIGN=RIGHT>a</DIV>x", FW_NORMAL, false, false, kDefault, 0, nullptr, 0},
    {L"<P><ABCDEFGHIJKLMNOPQRSTUVWXYZ>x", FW_NORMAL, false, false, kDefault, 0, nullptr, 0},
};

TEST(GuiRichText, TagsSetFontColourAndAlignment) {
    Canvas canvas(200, 60);
    LOGFONTW base = {};
    ::GetObjectW(canvas.font(), sizeof(base), &base);
    for (const StyleCase& c : kStyleCases) {
        SCOPED_TRACE(testing::Message() << "markup #" << (&c - kStyleCases));
        CRichTextRender render;
        canvas.Draw(render, c.markup);
        const CRichTextRender::Style& style = LastStyle(render);
        const LOGFONTW& font = render.GetFonts()[static_cast<size_t>(style.font)].logFont;
        EXPECT_EQ(font.lfWeight, c.weight);
        EXPECT_EQ(font.lfItalic != 0, c.italic);
        EXPECT_EQ(font.lfUnderline != 0, c.underline);
        EXPECT_EQ(style.text, c.color);
        EXPECT_EQ(font.lfHeight, c.height ? c.height : base.lfHeight);
        EXPECT_EQ(_wcsicmp(font.lfFaceName, c.face ? c.face : base.lfFaceName), 0) << font.lfFaceName;
        EXPECT_EQ(style.alignment, c.alignment);
    }
    CRichTextRender render;
    canvas.Draw(render, kLongFaceMarkup.c_str());
    EXPECT_EQ(std::wstring(render.GetFonts()[static_cast<size_t>(LastStyle(render).font)].logFont.lfFaceName),
              kLongFace.substr(0, 31));
}

TEST(GuiRichText, TokensCoverTheTextAndShareFontsAndStyles) {
    Canvas canvas(200, 60);
    const wchar_t* texts[] = {L"<B>粗体</B>与&amp;nbsp;和 & 及&lt;x&gt;\n第二行<BR>",
                              L"<FONT COLOR=#FF0000>1</FONT><FONT COLOR=#FF0000>2</FONT><b>3</b><B>4", L"&", L""};
    for (const wchar_t* text : texts) {
        CRichTextRender render;
        canvas.Draw(render, text);
        int covered = 0;
        for (const auto& token : render.GetTokens()) covered += token.count;
        EXPECT_EQ(covered, static_cast<int>(wcslen(text))) << "text #" << (&text - texts);
    }
    CRichTextRender render;
    canvas.Draw(render, texts[1]);
    EXPECT_EQ(render.GetFonts().size(), 2u);   // base and bold
    EXPECT_EQ(render.GetStyles().size(), 3u);  // base, red, bold

    // "&amp;" yields one ampersand; the letters after it stay text; a lone "&" is plain text.
    canvas.Draw(render, L"&amp;nbsp; a & b");
    const auto& tokens = render.GetTokens();
    ASSERT_EQ(tokens.size(), 3u);
    EXPECT_EQ(tokens[1].kind, CRichTextRender::kTokenEntity);
    EXPECT_EQ(tokens[1].count, 5);
    EXPECT_EQ(tokens[1].value, L'&');
    EXPECT_EQ(tokens[2].kind, CRichTextRender::kTokenText);
    EXPECT_EQ(tokens[2].count, 11);
}

TEST(GuiRichText, LineBreaksCarryTheirHeights) {
    Canvas canvas(200, 100);
    const int line = canvas.BaseHeight();
    CRichTextRender render;
    canvas.Draw(render, L"line<BR><BR>x");
    std::vector<int> breaks;
    for (const auto& token : render.GetTokens())
        if (token.kind == CRichTextRender::kTokenBreak) breaks.push_back(token.value);
    EXPECT_EQ(breaks, (std::vector<int>{line + 6, 12}));

    // A line feed before any text measures "X" of the base font when drawn.
    canvas.Clear();
    canvas.Draw(render, L"\nX");
    ASSERT_EQ(render.GetTokens()[1].kind, CRichTextRender::kTokenBreak);
    EXPECT_EQ(render.GetTokens()[1].value, line);
    EXPECT_GE(canvas.Ink().top, line);
}

TEST(GuiRichText, DrawsColoursSizesAndAlignments) {
    Canvas canvas(300, 80);
    CRichTextRender render;
    canvas.Draw(render, L"<FONT COLOR=\"#0xFF0000\">XXXX</FONT>");
    EXPECT_TRUE(canvas.HasColor(kRed));
    const RECT plain = canvas.Ink();
    EXPECT_LT(plain.left, 3);

    canvas.Clear();
    canvas.Draw(render, L"<B>XXXX</B>");
    EXPECT_GT(canvas.Ink().right, plain.right);
    EXPECT_TRUE(canvas.HasColor(kDefault));

    canvas.Clear();
    canvas.Draw(render, L"<FONT SIZE=7>X</FONT>");
    EXPECT_GT(canvas.Ink().bottom - canvas.Ink().top, 2 * (plain.bottom - plain.top));

    canvas.Clear();
    canvas.Draw(render, L"<DIV ALIGN=CENTER>XXXX</DIV>");
    const RECT centred = canvas.Ink();
    EXPECT_NEAR(centred.left, 300 - centred.right, 3);

    canvas.Clear();
    canvas.Draw(render, L"<DIV ALIGN=RIGHT>XXXX</DIV>");
    EXPECT_GT(canvas.Ink().right, 296);

    canvas.Clear();
    canvas.Draw(render, L"<UL>XXXX</UL>");
    EXPECT_GT(canvas.Ink().bottom, plain.bottom);
}

TEST(GuiRichText, LongRunsWrapAtBlanksAndLongWordsAreCut) {
    Canvas canvas(300, 120);
    CRichTextRender render;
    canvas.Draw(render, L"aaaa bbbb cccc dddd eeee");
    const RECT oneLine = canvas.Ink();
    const int lineHeight = canvas.BaseHeight();
    ASSERT_LT(oneLine.bottom, lineHeight + 1);

    canvas.Clear();
    canvas.Draw(render, L"aaaa bbbb cccc dddd eeee", 80);
    const RECT wrapped = canvas.Ink();
    EXPECT_GT(wrapped.bottom, 2 * lineHeight);
    EXPECT_LE(wrapped.right, 80);

    canvas.Clear();
    canvas.Draw(render, L"abcdefghijklmnopqrstuvwxyz", 60);
    const RECT cut = canvas.Ink();
    EXPECT_LT(cut.bottom, lineHeight + 1);
    EXPECT_LE(cut.right, 60);
    EXPECT_GT(cut.right, 50);
}

TEST(GuiRichText, ParsesOnlyWhenSomethingChanged) {
    Canvas canvas(200, 60);
    CRichTextRender render;
    canvas.Draw(render, L"<B>x</B>");
    canvas.Draw(render, L"<B>x</B>");
    EXPECT_EQ(render.GetParseCount(), 1);
    render.DrawTransparent(canvas.dc(), 0, 0, 200, 60, L"<B>x</B>", kRed, canvas.font());
    EXPECT_EQ(render.GetParseCount(), 2);
    render.DrawTransparent(canvas.dc(), 0, 0, 199, 60, L"<B>x</B>", kRed, canvas.font());
    EXPECT_EQ(render.GetParseCount(), 3);
    // "Aa" and "B@" share their hash; the second must not be drawn from the first's tokens.
    ASSERT_EQ(CRichTextRender::HashText(L"Aa"), CRichTextRender::HashText(L"B@"));
    canvas.Draw(render, L"Aa");
    canvas.Draw(render, L"B@");
    EXPECT_EQ(render.GetParseCount(), 5);
    canvas.Draw(render, nullptr);  // nothing to draw, no failure
    EXPECT_TRUE(render.GetTokens().empty());
}

TEST(GuiRichText, PlainTextIsWhatTheMarkupShows) {
    const struct {
        const wchar_t* markup;
        const wchar_t* shown;
    } cases[] = {
        {L"<FONT FACE=\"Tahoma\" COLOR=\"#0xFF0000\">可疑度为14.29%</FONT>", L"可疑度为14.29%"},
        {L"<B>一</B><br>二<BR >三", L"一\n二\n三"},
        {L"&lt;b&gt;&amp;&nbsp;&x", L"<b>& &x"},
        {L"<BRIGHT>a<B>b", L"ab"},
        {L"cut <FONT", L"cut "},
    };
    for (const auto& c : cases) EXPECT_EQ(CRichTextRender::PlainText(c.markup), c.shown) << c.markup;
}

TEST(GuiRichText, LeavesTheDeviceContextAsItWas) {
    Canvas canvas(200, 60);
    HGDIOBJ font = ::SelectObject(canvas.dc(), ::GetStockObject(SYSTEM_FONT));
    ::SetTextColor(canvas.dc(), RGB(9, 9, 9));
    ::SetBkMode(canvas.dc(), OPAQUE);
    CRichTextRender render;
    canvas.Draw(render, L"<B><FONT COLOR=#FF0000 SIZE=5>x</FONT>");
    EXPECT_EQ(::GetCurrentObject(canvas.dc(), OBJ_FONT), ::GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(::GetTextColor(canvas.dc()), RGB(9, 9, 9));
    EXPECT_EQ(::GetBkMode(canvas.dc()), OPAQUE);
    ::SelectObject(canvas.dc(), font);
}

}  // namespace
