/*
 * Builds one hidden frame with a picture, three marked-up texts and a button, and refills it for
 * the outcome of a scan phase. The caller creates the frame, writes fileCount and coverage, then
 * calls SetResult, which picks a row from one of two tables, loads the labels from it and runs the
 * layout again. Painting is not handed a colour: it asks Alerts, which reads the stored result and
 * the coverage as they are at that moment. Closing the frame or pressing its button hides the
 * window, so it can be filled and shown again.
 */
#include "cloud/global_tip_frm.h"

#include "app/cloud_handover.h"
#include "app/commands.h"
#include "app/messages.h"
#include "cloud/global_format.h"
#include "cloud/skin_handles.h"
#include "controls/drawing_helpers.h"
#include "res/global_scan_ids.h"

namespace {

// Both are macros because the compiler joins adjacent string literals; named constants could not
// be spliced into the texts below.
#define TIP_BLACK L"<FONT FACE=\"Tahoma\" COLOR=\"#0x000000\">"
#define TIP_RED L"<FONT FACE=\"Tahoma\" COLOR=\"#0xFF0000\">"
const wchar_t kDanger[] = L"<FONT FACE=\"黑体\" SIZE=9 COLOR=\"#0x000000\">危险！</FONT>";
const wchar_t kCongratulations[] = L"<FONT FACE=\"黑体\" SIZE=9 COLOR=\"#0x000000\">恭喜您！</FONT";
const wchar_t kKeepScanning[] = TIP_BLACK L"定期进行扫描，能让您的电脑更安全！</FONT>";
const wchar_t kVirusBody[] = TIP_BLACK L"您的电脑发现</FONT>" TIP_RED L"%2d</FONT>" TIP_BLACK
    L"个有问题的文件，这些文件被某些杀毒引<FONT><BR>" TIP_BLACK
    L"擎报告为病毒或木马，你可通过可疑度来判断是否删除问<FONT><BR>" TIP_BLACK L"题文件，或者中止其进行。</FONT>";
const wchar_t kVirusBottom[] = TIP_BLACK L"可疑度低度的文件未必含有木马或病毒，也可能是误报！</FONT>";
// Has no %d, yet it goes through FormatWide with the count like the other bodies. The extra
// argument is ignored, but a literal percent sign added here would have to be doubled.
const wchar_t kCleanBody[] =
    TIP_BLACK L"您的电脑所有运行的文件经过14家杀毒引擎的扫描，证实<BR>完全没有感染病毒或者木马，请您继续保持。</FONT>";
const wchar_t kRiskyBody[] = TIP_BLACK L"您的电脑发现了</FONT>" TIP_RED L"%2d</FONT>" TIP_BLACK
    L"个可能有风险的文件，这些文件与大部<FONT><BR>" TIP_BLACK
    L"分人的同样文件有区别，或者拥有人数过少，可能会有安<FONT><BR>" TIP_BLACK
    L"全隐患，建议将这些文件提交云扫描做进一步安全检测。</FONT>";
const wchar_t kRiskyBottom[] = TIP_BLACK L"请使用云扫描对这些不安全文件进行扫描！</FONT>";
const wchar_t kNoRiskBody[] =
    TIP_BLACK L"您的电脑所有运行文件经过协同扫描，没有发现有风险的<BR>文件，请您继续保持。</FONT>";
// The clean results of a phase that left files out: only what was done is clean.
const wchar_t kScannedCleanBody[] =
    TIP_BLACK L"您的电脑已扫描的文件经过14家杀毒引擎的扫描，没有发现<BR>病毒或者木马。</FONT>";
const wchar_t kRatedNoRiskBody[] = TIP_BLACK L"您的电脑已比对的文件经过协同扫描，没有发现有风险的<BR>文件。</FONT>";
const wchar_t kIncomplete[] = L"<FONT FACE=\"黑体\" SIZE=9 COLOR=\"#0x000000\">扫描未完成！</FONT>";
const wchar_t kCloudIncompleteBody[] = TIP_RED L"云扫描未能完成，请检查网络后重试！</FONT><BR>";
const wchar_t kCoIncompleteBody[] = TIP_RED L"协同扫描未能完成，请检查网络后重试！</FONT><BR>";

struct ResultLook {
    int picture;
    const wchar_t* title;
    const wchar_t* body;         // formatted with the file count
    const wchar_t* partialBody;  // when the phase left files out
    const wchar_t* bottom;       // replaced by the missed-files line then
};
// Indexed directly by the Result values 0 to 3, so the rows must keep the order of that enum.
const ResultLook kResultLooks[4] = {
    {SKIN_OBJ_PICTURE_ALERT, kDanger, kVirusBody, kVirusBody, kVirusBottom},
    {SKIN_OBJ_PICTURE_NOTICE, kCongratulations, kCleanBody, kScannedCleanBody, kKeepScanning},
    {SKIN_OBJ_PICTURE_ALERT, kDanger, kRiskyBody, kRiskyBody, kRiskyBottom},
    {SKIN_OBJ_PICTURE_NOTICE, kCongratulations, kNoRiskBody, kRatedNoRiskBody, kKeepScanning},
};
// A phase that covered no file: the body is followed by the missed-files line.
const ResultLook kIncompleteLooks[2] = {
    {SKIN_OBJ_PICTURE_ALERT, kIncomplete, kCloudIncompleteBody, kCloudIncompleteBody, kKeepScanning},
    {SKIN_OBJ_PICTURE_ALERT, kIncomplete, kCoIncompleteBody, kCoIncompleteBody, kKeepScanning},
};

constexpr COLORREF kAlertBand = RGB(255, 192, 177), kCalmBand = RGB(204, 255, 178);

// Takes edges, not a size: left 10 and right 58 make a width of 48. A null or destroyed window is
// skipped, so a layout that runs before the children exist does no harm.
void Move(HWND window, int left, int top, int right, int bottom) {
    if (window && ::IsWindow(window))
        ::SetWindowPos(window, nullptr, left, top, right - left, bottom - top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

CCloudGlobalTipFrm::CCloudGlobalTipFrm()
    : picture_(CCloudsecAssistLabelCtrl::kPicture),
      title_(CCloudsecAssistLabelCtrl::kFormattedText),
      body_(CCloudsecAssistLabelCtrl::kFormattedText),
      bottom_(CCloudsecAssistLabelCtrl::kFormattedText) {}

CCloudGlobalTipFrm::~CCloudGlobalTipFrm() {
    if (font_) ::DeleteObject(font_);
}

RECT CCloudGlobalTipFrm::BottomRightOfWorkArea() {
    // Starts as the full primary screen, which remains the answer if the work area cannot be read.
    RECT work = {0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // A work area of 1920 x 1040 at the origin gives left 1560 and top 815.
    return RECT{work.right - kWidth, work.bottom - kHeight, work.right, work.bottom};
}

HWND CCloudGlobalTipFrm::CreateHidden() {
    RECT place = BottomRightOfWorkArea();
    if (!Create(nullptr, place, L"", WS_OVERLAPPEDWINDOW, WS_EX_TOOLWINDOW)) return nullptr;
    // SWP_NOACTIVATE leaves the focus with the window the user is working in.
    SetWindowPos(HWND_NOTOPMOST, place.left, place.top, kWidth, kHeight, SWP_HIDEWINDOW | SWP_NOACTIVATE);
    return m_hWnd;
}

LRESULT CCloudGlobalTipFrm::OnCreate(UINT, WPARAM, LPARAM, BOOL& handled) {
    // Runs while Create is still in progress. Without the sizing border and the two boxes the user
    // cannot resize or maximise the frame by them.
    ModifyStyle(WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, 0);
    LOGFONTW lf;
    GetMessageBoxLogFont(&lf);
    font_ = ::CreateFontIndirectW(&lf);
    // The children start with empty rectangles; OnSize gives them their places.
    picture_.Create(m_hWnd, RECT{0, 0, 0, 0});
    for (CCloudsecAssistLabelCtrl* label : {&title_, &body_, &bottom_}) {
        label->Create(m_hWnd, RECT{0, 0, 0, 0});
        label->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    }
    button_ = ::CreateWindowExW(0, L"BUTTON", L"", 0x56010000, 0, 0, 0, 0, m_hWnd,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_GLOBAL_TIP_DETAILS)),
                                ATL::AtlGetResourceInstance(), nullptr);
    ::SendMessageW(button_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    ::SetWindowTextW(button_, L"查看详情");
    handled = FALSE;
    return 0;
}

// The picture, title and body hang from the top edge, the bottom line and the button from the
// bottom edge. In a client area 190 high the button starts at 130, just where the body ends; a
// lower area would make them overlap. SetResult calls this directly with dummy arguments, so the
// size must come from the window and not from the message.
LRESULT CCloudGlobalTipFrm::OnSize(UINT, WPARAM, LPARAM, BOOL& handled) {
    RECT c;
    GetClientRect(&c);
    Move(picture_, c.left + 10, c.top + 10, c.left + 58, c.top + 58);
    Move(title_, c.left + 63, c.top + 20, c.right, c.top + 50);
    Move(body_, c.left + 20, c.top + 70, c.right, c.top + 130);
    Move(bottom_, c.left + 20, c.bottom - 30, c.right, c.bottom);
    Move(button_, c.right - 100, c.bottom - 60, c.right - 20, c.bottom - 40);
    handled = FALSE;
    return 0;
}

// The message stays handled, so the default procedure does not destroy the window and its
// children.
LRESULT CCloudGlobalTipFrm::OnClose(UINT, WPARAM, LPARAM, BOOL&) {
    ShowWindow(SW_HIDE);
    return 0;
}

LRESULT CCloudGlobalTipFrm::OnCommand(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (LOWORD(wParam) != IDC_GLOBAL_TIP_DETAILS || HIWORD(wParam) != BN_CLICKED) {
        handled = FALSE;
        return 0;
    }
    // SendMessageW returns once the main window has processed the page change, so the tip
    // disappears last. Without a main window the click just hides the tip.
    if (HWND main = GetMainWindow()) {
        ::ShowWindow(main, SW_SHOW);
        ::SetWindowPos(main, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ::SendMessageW(main, UM_SELECT_NAV_ITEM, ID_VIEW_CLOUD_GLOBAL_SCAN, 0);
    }
    ShowWindow(SW_HIDE);
    return 0;
}

// result_ starts at 0, which is kVirusesFound, so the band has the alert colour until SetResult
// stores another result. The range check keeps a value outside 0 to 3 calm whatever the coverage.
bool CCloudGlobalTipFrm::Alerts() const {
    return result_ == kVirusesFound || result_ == kRiskyFound ||
           (result_ >= 0 && result_ < 4 && coverage.Extent() == CoverageExtent::kNothing);
}

// A result outside 0 to 3 is stored but leaves the picture and texts as they were. Result 1 with 3
// of 10 files missed is kPartial: kScannedCleanBody appears with the missed-files line below. With
// all 10 missed it is kNothing, and row 0 of kIncompleteLooks replaces the verdict.
void CCloudGlobalTipFrm::SetResult(int result) {
    result_ = result;
    if (result >= 0 && result < 4) {
        const bool cloudScan = result < kRiskyFound;
        const CoverageExtent extent = coverage.Extent();
        const ResultLook& look =
            extent == CoverageExtent::kNothing ? kIncompleteLooks[cloudScan ? 0 : 1] : kResultLooks[result];
        std::wstring missed = MissedFilesLine(coverage, cloudScan, TIP_BLACK);
        std::wstring body = FormatWide(extent == CoverageExtent::kWhole ? look.body : look.partialBody, fileCount);
        OwnedBitmap picture(QuerySkinBitmap(look.picture));
        picture_.SetBitmap(picture.Get());
        pictureObject_ = look.picture;
        title_.SetLabelText(look.title);
        // With nothing covered the missed-files line follows the body and the bottom keeps its own
        // text; with partial coverage it takes the bottom instead.
        body_.SetLabelText((extent == CoverageExtent::kNothing ? body + missed : body).c_str());
        bottom_.SetLabelText(extent == CoverageExtent::kPartial ? missed.c_str() : look.bottom);
        // The band belongs to the frame and changes colour with the result, so refreshing the
        // labels alone would leave the old one.
        if (m_hWnd) InvalidateRect(nullptr, TRUE);
    }
    // SetBitmap sizes the picture to the skin's; the layout puts it back in its place.
    if (m_hWnd) {
        BOOL unused = FALSE;
        OnSize(WM_SIZE, 0, 0, unused);
    }
}

void CCloudGlobalTipFrm::DoPaint(WTL::CDCHandle dcHandle) {
    HDC dc = dcHandle.m_hDC;
    RECT c;
    GetClientRect(&c);
    ::FillRect(dc, &c, ::GetSysColorBrush(COLOR_WINDOW));
    // The title starts 20 px down, so it overlaps the lower 10 px of the band.
    RECT band = {c.left, c.top, c.right, c.top + 30};
    FillGradientRectV(dc, Alerts() ? kAlertBand : kCalmBand, RGB(255, 255, 255), band, 0xFF);
}
