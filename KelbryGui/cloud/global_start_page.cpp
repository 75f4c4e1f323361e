/*
 * Draws the opening page of the global scan and keeps its two scan buttons disabled until the
 * files are counted. OnCreate builds the controls and starts a timer that moves the progress bar.
 * ShowEstimate ends that phase: it hides the bar, writes the figures into the texts, enables the
 * buttons and stops the timer. Clicks go on to the parent as commands. DoPaint draws the texts and
 * the picture from members, so a change to them shows only after a repaint.
 */
#include "cloud/global_start_page.h"

#include "app/commands.h"
#include "cloud/global_format.h"
#include "controls/drawing_helpers.h"

#include <commctrl.h>
#include <mobrelix/mobrelix.h>
#include <skins/skins.h>

namespace {

constexpr UINT_PTR kProgressTimer = 1;
constexpr UINT kProgressTimerMs = 100;
constexpr unsigned long long kBytesPerMinute = 1536000ull * 8;
constexpr COLORREF kLineColour = RGB(211, 212, 214);

// Counts the 100 ms steps of the progress bar over every page ever made.
int g_progressSteps = 0;

#define GREY_FONT L"<FONT FACE=\"Tahoma\" COLOR=\"#0x666666\">"
#define ORANGE_FONT L"<FONT FACE=\"Tahoma\" COLOR=\"#0xFE7200\">"

const wchar_t kHeadline[] =
    L"<B><FONT FACE=\"Tahoma\" "
    L"COLOR=\"#0x000000\">Torvane进程管家将使用“协同扫描”和“云扫描”彻底扫描您电脑中运行所需的文件，确保电脑安全</"
    L"FONT></B>";
const wchar_t kCountsSearching[] = GREY_FONT L"正在检索扫描相关文件...</FONT>";
const wchar_t kCountsN1[] = GREY_FONT L"您的电脑截止至目前共运行了</FONT>" ORANGE_FONT L"%d</FONT>" GREY_FONT
    L"个进程、驱动及调用模块文件，协同扫描可以发现未知的病毒和木马，建议您先采用</FONT><BR>";
const wchar_t kCountsN2[] =
    GREY_FONT L"协同扫描，再进行云扫描通过14家全球著名杀毒引擎来联合确定文件是否危险。</FONT><BR>";
const wchar_t kCoText[] =
    GREY_FONT L"Vellox（协同扫描）是Torvane软件的独家专利技术，他摒弃了传统利用病毒代码来扫</FONT><BR>"
    GREY_FONT L"描病毒的方式，采用海量用户之间互相比对文件信息的新方法，如果你的文件和</FONT><BR>"
    GREY_FONT L"其他人不一样，那么很可能这个文件被非法修改过！</FONT><BR><BR>"
    GREY_FONT L"Torvane进程管家建议您，当发现一个文件Vellox指数或者拥有度过低时，代表此文件</FONT><BR>"
    GREY_FONT L"有一定风险，应该利用云扫描进行更详细的检查。</FONT>";
const wchar_t kCloudC1to3[] =
    GREY_FONT L"云扫描是Torvane软件另一项专利技术，用户上传可疑文件，通过云端部署的14家国</FONT><BR>"
    GREY_FONT L"际著名杀毒引擎进行联合扫描，可以更加全面的发现病毒，并解决了多家杀毒引</FONT><BR>"
    GREY_FONT L"擎不能同时安装的问题。</FONT><BR><BR>";
const wchar_t kCloudC4[] = GREY_FONT L"Torvane进程管家提醒您，可疑度较低时，可能为个别杀毒软件误报。</FONT><BR>";
// Takes two ints, done and then remaining. kCloudE2 takes a size text and an unsigned long long of
// minutes. The arguments in ShowEstimate must keep this order and these types.
const wchar_t kCloudE1[] = GREY_FONT L"您目前运行的文件中，已有</FONT>" ORANGE_FONT L"%3d</FONT>" GREY_FONT
    L"个进行过云扫描，剩余</FONT>" ORANGE_FONT L"%3d</FONT>" GREY_FONT L"个文件需要上传至云端</FONT><BR>";
const wchar_t kCloudE2[] = GREY_FONT L"服务器接受14家杀毒引擎扫描。这些文件共</FONT>" ORANGE_FONT L"%ls</FONT>" GREY_FONT
    L"，预计扫描时间为%llu分钟。</FONT><BR><BR>";
const wchar_t kFootnote[] = GREY_FONT
    L"在扫描时可以最小化后继续其他工作，Torvane进程管家扫描时不会影响电脑性能，在扫描结束后会通知您扫描结果。</FONT>";

// Copies the formatted text before giving up its reference; a null result becomes an empty text.
std::wstring SizeText(unsigned long long bytes) {
    PMX_STRING text = rtlFormatSize(bytes, static_cast<ULONG>(-1));
    std::wstring result = text ? std::wstring(text->Buffer, MX_STRING_CCH(text)) : std::wstring();
    if (text) ObrtlDereferenceObject(text);
    return result;
}

void CreateFadeButton(CFadeStateButtonCtrl& button, HWND parent, UINT id, int skinObject) {
    // The button starts without a size; UpdateLayout later sets its final place and extent.
    RECT none = {0, 0, 0, 0};
    button.Create(parent, none, nullptr, 0x50000000, 0, id);
    button.SetButtonStyle(kFadeDoubleBuffered);
    button.SetImage(static_cast<HBITMAP>(skins_Queryobject(skinObject)));  // the button keeps it
    button.SizeToImage();
}

}  // namespace

// The progress bar only uses font_, so the page itself has to free it, along with the last
// picture.
CCloudGlobalStartPage::~CCloudGlobalStartPage() {
    if (font_) ::DeleteObject(font_);
    if (picture_) ::DeleteObject(picture_);
}

// The division rounds down: 30,000,000 bytes give 2 minutes. 5,000,000 bytes give 0, which is
// raised to 1 while files remain and stays 0 when none do. Negative bytes count as 0.
unsigned long long CCloudGlobalStartPage::EstimateMinutes(double bytes, int remaining) {
    unsigned long long size = bytes > 0 ? static_cast<unsigned long long>(bytes) : 0;
    unsigned long long minutes = size / kBytesPerMinute;
    if (remaining > 0 && minutes == 0) minutes = 1;
    return minutes;
}

void CCloudGlobalStartPage::SetPicture(int object) {
    HBITMAP picture = static_cast<HBITMAP>(skins_Queryobject(object));
    // The lookup comes before the delete, so a failed one leaves the old picture and its number in
    // place.
    if (picture == nullptr) return;
    if (picture_) ::DeleteObject(picture_);
    picture_ = picture;
    pictureObject_ = object;
}

LRESULT CCloudGlobalStartPage::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    LOGFONTW lf;
    GetMessageBoxLogFont(&lf);
    font_ = ::CreateFontIndirectW(&lf);
    CreateFadeButton(coButton_, m_hWnd, ID_CLOUDGLOBAL_CO_SCAN, SKIN_OBJ_FADE_COSCAN);
    CreateFadeButton(cloudButton_, m_hWnd, ID_CLOUDGLOBAL_CLOUD_SCAN, SKIN_OBJ_FADE_CLOUDSCAN);
    SetPicture(SKIN_OBJ_PICTURE_START);
    headline_ = kHeadline;
    counts_ = kCountsSearching;
    coText_ = kCoText;
    // Until ShowEstimate runs, the cloud text has no figures; the two estimate lines go between
    // these same two parts.
    cloudText_ = std::wstring(kCloudC1to3) + kCloudC4;
    footnote_ = kFootnote;
    progress_ = ::CreateWindowExW(0, PROGRESS_CLASSW, nullptr, 0x56000000, 0, 0, 0, 0, m_hWnd, nullptr,
                                  ATL::AtlGetResourceInstance(), nullptr);
    ::SendMessageW(progress_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    ::SendMessageW(progress_, PBM_SETRANGE, 0, MAKELPARAM(0, 100));
    // Neither scan can be started before the count is known; ShowEstimate enables both buttons
    // again.
    coButton_.EnableWindow(FALSE);
    cloudButton_.EnableWindow(FALSE);
    SetTimer(kProgressTimer, kProgressTimerMs);
    // Lets WM_CREATE travel on to the base class, which is chained in the message map.
    handled = FALSE;
    return 0;
}

LRESULT CCloudGlobalStartPage::OnTimer(UINT, WPARAM, LPARAM, BOOL&) {
    ::SendMessageW(progress_, PBM_SETPOS, g_progressSteps, 0);
    // The step goes up after the position is set, so the first tick shows 0. With a range of 0 to
    // 100 and ten ticks a second, the bar needs about ten seconds to fill.
    ++g_progressSteps;
    return 0;
}

// The buttons carry the parent's command ids, so the id is passed on unchanged and only the
// notification code is dropped.
LRESULT CCloudGlobalStartPage::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
    // The fading buttons also report every press (code 2); only the click is a command.
    if (HIWORD(wParam) == BN_CLICKED) ::SendMessageW(GetParent(), WM_COMMAND, LOWORD(wParam), 0);
    return 0;
}

// With 120 files, 100 of them done, and 30,000,000 bytes, the texts name 120 files, 100 scanned,
// 20 remaining and 2 minutes.
void CCloudGlobalStartPage::ShowEstimate(double bytes, int files, int done) {
    ::ShowWindow(progress_, SW_HIDE);
    counts_ = FormatWide(kCountsN1, files) + kCountsN2;
    int remaining = files - done;
    unsigned long long size = bytes > 0 ? static_cast<unsigned long long>(bytes) : 0;
    cloudText_ = std::wstring(kCloudC1to3) + FormatWide(kCloudE1, done, remaining) +
                 FormatWide(kCloudE2, SizeText(size).c_str(), EstimateMinutes(bytes, remaining)) + kCloudC4;
    if (files == done) SetPicture(SKIN_OBJ_PICTURE_DONE);
    // The texts and the picture are already updated here, so the getters work even without a
    // window. What follows needs one.
    if (m_hWnd == nullptr) return;
    InvalidateRect(nullptr, TRUE);
    coButton_.EnableWindow(TRUE);
    cloudButton_.EnableWindow(TRUE);
    KillTimer(kProgressTimer);
}

void CCloudGlobalStartPage::UpdateLayout() {
    RECT c;
    GetClientRect(&c);
    // The buttons are centred on the first and third quarter of the width. At 1000 pixels a
    // quarter is 250, so the co-scan button runs from 148 to 353 and the cloud button starts at
    // 648.
    int q = (c.right - c.left) / 4;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    if (coButton_.m_hWnd) coButton_.SetWindowPos(nullptr, c.left + q - 102, c.top + 300, 205, 69, flags);
    if (cloudButton_.m_hWnd) cloudButton_.SetWindowPos(nullptr, c.left + 3 * q - 102, c.top + 300, 205, 69, flags);
    if (progress_)
        ::SetWindowPos(progress_, nullptr, c.left + 160, c.top + 60, (c.right - 200) - (c.left + 160), 25, flags);
}

// Paints from back to front: the gradient band and the background, then the lines, the picture and
// the texts. The texts are drawn transparently, so whatever is filled after them would cover them.
void CCloudGlobalStartPage::DoPaint(WTL::CDCHandle dcHandle) {
    HDC dc = dcHandle.m_hDC;
    RECT c;
    GetClientRect(&c);
    // The vertical line stands at this middle, which also ends the co-scan text and starts the
    // cloud text 30 pixels further right.
    int m = c.left + (c.right - c.left) / 2;
    RECT band = {c.left, c.top, c.right, c.top + 100};
    FillGradientRectV(dc, RGB(255, 255, 255), RGB(227, 231, 232), band, 0);
    RECT below = {c.left, c.top + 100, c.right, c.bottom};
    ::FillRect(dc, &below, ::GetSysColorBrush(COLOR_WINDOW));
    HBRUSH line = ::CreateSolidBrush(kLineColour);
    RECT horizontal = {c.left, c.top + 101, c.right, c.top + 102};
    RECT vertical = {m, c.top + 101, m + 1, c.bottom - 30};
    ::FillRect(dc, &horizontal, line);
    ::FillRect(dc, &vertical, line);
    ::DeleteObject(line);
    if (picture_) {
        BITMAP info = {};
        ::GetObjectW(picture_, sizeof(info), &info);
        HDC memory = ::CreateCompatibleDC(dc);
        // The old bitmap is selected back before the memory DC goes, because a bitmap cannot be
        // deleted while it is selected and SetPicture may delete this one later.
        HGDIOBJ old = ::SelectObject(memory, picture_);
        // Full constant alpha leaves the transparency to the picture's own alpha channel, which
        // AlphaBlend expects to be premultiplied. The picture is scaled to 80 by 80 whatever its
        // size.
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::AlphaBlend(dc, 50, 10, 80, 80, memory, 0, 0, info.bmWidth, info.bmHeight, blend);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
    }
    ::SetBkMode(dc, TRANSPARENT);
    COLORREF text = ::GetSysColor(COLOR_BTNTEXT);
    headlineRender_.DrawTransparent(dc, c.left + 160, c.top + 15, c.right, c.top + 35, headline_.c_str(), text, font_);
    countsRender_.DrawTransparent(dc, c.left + 160, c.top + 40, c.right - 10, c.bottom - 10, counts_.c_str(), text,
                                  font_);
    coRender_.DrawTransparent(dc, c.left + 30, c.top + 120, m, c.bottom, coText_.c_str(), text, font_);
    cloudRender_.DrawTransparent(dc, m + 30, c.top + 120, c.right, c.bottom, cloudText_.c_str(), text, font_);
    footRender_.DrawTransparent(dc, c.left + 30, c.bottom - 20, c.right, c.bottom, footnote_.c_str(), text, font_);
}
