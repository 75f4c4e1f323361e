#include "cloud/cloudsec_scan_view.h"

#include "app/action_prompts.h"
#include "app/shell_actions.h"
#include "app/shell_effects.h"
#include "app/verdict.h"
#include "app/window_slot.h"
#include "controls/drawing_helpers.h"

#include <commctrl.h>
#include <skins/skins.h>

#include <cstdio>
#include <cwchar>

namespace {

constexpr DWORD kChildStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;  // 0x56000000
constexpr DWORD kButtonStyle = kChildStyle | WS_TABSTOP;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 25;

constexpr wchar_t kBrowseText[] = L"浏览";
constexpr wchar_t kCancelText[] = L"取消";
constexpr wchar_t kBrowseTip[] = L"选择需要上传的文件";
constexpr wchar_t kCancelScanTip[] = L"点击后将取消当前云扫描";
constexpr wchar_t kCancelUploadTip[] = L"点击后将取消当前扫描";
constexpr wchar_t kStatusVirus[] = L"发现病毒文件";

// The three parts form one line: this opens the label's font, kValuePart closes it and opens the
// value's, and kLineEnd closes that one and breaks the line. Using one without the others leaves a
// tag open.
constexpr wchar_t kLabelPart[] = L"<FONT FACE=\"Tahoma\" COLOR=\"#0x000000\">";
constexpr wchar_t kValuePart[] = L"</FONT><FONT FACE=\"Tahoma\" COLOR=\"#0x000000\">";
constexpr wchar_t kLineEnd[] = L"</FONT><BR>";

WindowSlot g_scanPageSlot;
// The engine row that the animation shows next; one for the program.
unsigned g_animationIndex = 0;

// Formats into a fixed buffer of 1024 units. A text that does not fit makes vswprintf return a
// negative number, and the result is then an empty string, not a cut one, so callers must bound
// long arguments. Strings are passed as pointers for %ls, never as std::wstring objects.
std::wstring Format(const wchar_t* format, ...) {
    wchar_t buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    int written = std::vswprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), format, arguments);
    va_end(arguments);
    return written < 0 ? std::wstring() : std::wstring(buffer);
}

// Copies the text and then gives up the caller's reference, so the PMX_STRING must not be used
// afterwards. It suits strings that the caller owns, such as the results of rtlFormatSize, and not
// strings that belong to a track item.
std::wstring TakeText(PMX_STRING text) {
    std::wstring result = rtlGetStringOrEmpty(text);
    ObrtlDereferenceObject(text);
    return result;
}

std::wstring NamePart(const std::wstring& path) { return GetFileNamePart(path.c_str()); }

std::wstring Line(const wchar_t* label, const std::wstring& value) {
    return std::wstring(kLabelPart) + label + kValuePart + value + kLineEnd;
}

// Writes the bytes in the order red, green, blue, while a COLORREF holds red in its lowest byte.
// RGB(255, 128, 0) has the value 0x000080ff and becomes "0xff8000".
std::wstring ColorText(COLORREF color) {
    return Format(L"0x%02x%02x%02x", GetRValue(color), GetGValue(color), GetBValue(color));
}

}  // namespace

std::wstring BuildScanFileText(const std::wstring& name, const std::wstring& size, const std::wstring& path) {
    return Line(L"文件名   : ", name) + Line(L"文件大小: ", size) + Line(L"文件路径: ", path);
}

// The status line is put together by hand because Line has a fixed value colour, and the status
// needs the one passed in.
std::wstring BuildScanHashText(const std::wstring& md5, const std::wstring& digest, const std::wstring& status,
                               COLORREF color) {
    return Line(L"校验码   : ", md5) + Line(L"哈希值   : ", digest) + kLabelPart + L"扫描状态: " +
           L"</FONT><FONT FACE=\"Tahoma\" COLOR=\"#" + ColorText(color) + L"\">" + status + kLineEnd;
}

void CloudsecScanObserverProc(ObserverEvent* event) {
    if (!event || event->Category != SCHED_CATEGORY_CLOUDSEC) return;
    HWND page = g_scanPageSlot.LiveWindow();
    if (!page) return;
    const WPARAM itemOrCount = static_cast<WPARAM>(event->ItemOrCount);
    const LPARAM listOrItem = static_cast<LPARAM>(event->ListOrItem);
    switch (event->Param) {
        case SCHED_CLOUD_ENGINE_LIST:
            OutputDebugStringW(L"cloudsec_antilist");
            SendMessageW(page, UM_CLOUDSEC_ENGINE_LIST, itemOrCount, listOrItem);
            break;
        case SCHED_CLOUD_FILE_RESULTS:
            OutputDebugStringW(L"cloudsec_antifile");
            SendMessageW(page, UM_CLOUDSEC_RESULT, itemOrCount, listOrItem);
            break;
        case SCHED_CLOUD_UPLOAD_PROGRESS:
            OutputDebugStringW(L"cloudsec_uploadfile");
            SendMessageW(page, UM_CLOUDSEC_UPLOAD_PROGRESS, 1, listOrItem);
            break;
        default:
            break;
    }
}

CCloudsecScanView::CCloudsecScanView()
    : emblem_(CCloudsecAssistLabelCtrl::kPicture),
      textLabel_(CCloudsecAssistLabelCtrl::kPlainText),
      panel_(CCloudsecAssistLabelCtrl::kPictureWithTexts),
      handOverTarget_(this) {}

CCloudsecScanView::~CCloudsecScanView() {
    if (font_) DeleteObject(font_);
    // Both button pictures are handed to the button again at every change of mode, so they have to
    // live as long as the view.
    if (browseImage_) DeleteObject(browseImage_);
    if (cancelImage_) DeleteObject(cancelImage_);
}

// ---- creation and layout --------------------------------------------------------------------

LRESULT CCloudsecScanView::OnCreate(UINT, WPARAM, LPARAM, BOOL&) {
    LOGFONTW logFont;
    if (GetMessageBoxLogFont(&logFont)) font_ = CreateFontIndirectW(&logFont);
    // Lets other code start a scan on this page through handOverTarget_. OnDestroy takes the
    // pointer back, because the target is a member of this view.
    SetCloudScanTarget(&handOverTarget_);
    HBITMAP emblemImage = static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_SCAN_EMBLEM));
    HBITMAP panelImage = static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_FILE_PANEL));
    browseImage_ = static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_BUTTON_BROWSE));
    cancelImage_ = static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_BUTTON_CANCEL));

    emblem_.Create(m_hWnd, rcDefault, kChildStyle);
    emblem_.SetBitmap(emblemImage);

    textLabel_.Create(m_hWnd, rcDefault, kChildStyle);
    textLabel_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    textLabel_.SetLabelText(L"请选择需要云扫描的文件");

    progress_ = CreateWindowExW(0, PROGRESS_CLASSW, nullptr, kChildStyle, 0, 0, 0, 0, m_hWnd, nullptr,
                                ATL::AtlGetResourceInstance(), nullptr);
    // The range of 0 to 100 lets SetProgressPosition take percentages unchanged. If the bar could
    // not be created, progress_ stays null and the page works without it.
    if (progress_) {
        ::SendMessageW(progress_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
        ::SendMessageW(progress_, PBM_SETRANGE32, 0, 100);
    }

    panel_.Create(m_hWnd, rcDefault, kChildStyle);
    panel_.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    panel_.SetBackgroundBitmap(panelImage);

    CreateButton();

    list_.CreateListWindow(m_hWnd, rcDefault, nullptr, kChildStyle, 0, kListId);
    list_.InitColumns();

    // The order matters: the slot is filled before the observer is registered, so the first event
    // already finds the page. The engine list is asked for last, when the list has its columns and
    // the answer has a receiver.
    g_scanPageSlot.Set(m_hWnd);
    schedObserverRegister(SCHED_CHANNEL_CLOUDSEC, CloudsecScanObserverProc);
    schedQueryCloudsecAntivirtusList();
    // The labels keep copies of their pictures.
    if (emblemImage) DeleteObject(emblemImage);
    if (panelImage) DeleteObject(panelImage);
    return 0;
}

void CCloudsecScanView::CreateButton() {
    // For a child window the menu argument carries the control id, which the message map needs to
    // route BN_CLICKED to OnBrowseOrCancel.
    buttonWindow_ = CreateWindowExW(0, L"BUTTON", kBrowseText, kButtonStyle, 0, 0, kButtonWidth, kButtonHeight, m_hWnd,
                                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(kButtonId)),
                                    ATL::AtlGetResourceInstance(), nullptr);
    if (!buttonWindow_) return;
    ::SendMessageW(buttonWindow_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    button_.SubclassWindow(buttonWindow_);
    button_.SetImage(browseImage_);
    button_.SetTextColor(skins_Querycolor(SKIN_CLR_STATUS_TEXT));
    button_.SetTextIndent(0);
    button_.SetToolTipText(kBrowseTip);
    button_.InitButton();
}

void CCloudsecScanView::UpdateLayout() {
    RECT client;
    GetClientRect(&client);
    RECT header = {client.left + 20, client.top + 10, client.right - 20, client.top + kHeaderHeight - 10};
    RECT emblem = {0, 0, 0, 0};
    if (emblem_.IsWindow()) emblem_.GetClientRect(&emblem);
    const int w = emblem.right, h = emblem.bottom;
    const int bottom = header.top + h;
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    auto place = [&](HWND window, RECT rect) {
        if (window)
            ::SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, flags);
    };
    place(emblem_.m_hWnd, RECT{header.left, header.top, header.left + w, header.top + h});
    place(buttonWindow_, RECT{header.right - kButtonWidth, bottom - kButtonHeight, header.right, bottom});
    RECT text = {header.left + w, header.top, header.right - kButtonWidth, header.top + h / 2};
    InflateRect(&text, -10, -1);
    place(textLabel_.m_hWnd, text);
    RECT bar = {header.left + w, header.top + h / 2, header.right - kButtonWidth, bottom};
    InflateRect(&bar, -10, -1);
    place(progress_, bar);
    place(panel_.m_hWnd, RECT{header.left, bottom + 2, header.right, header.bottom});
    place(list_.m_hWnd, RECT{client.left, client.top + kHeaderHeight, client.right, client.bottom});
}

void CCloudsecScanView::DoPaint(WTL::CDCHandle dc) {
    RECT client;
    GetClientRect(&client);
    // The background goes first; painted later, it would cover the header's gradient.
    FillClassBackground(m_hWnd, dc);
    RECT band = {client.left, client.top, client.right, client.top + kHeaderHeight};
    FillGradientRectV(dc, RGB(0xEE, 0xF3, 0xFA), RGB(0xCF, 0xDA, 0xE7), band);
}

LRESULT CCloudsecScanView::OnClose(UINT, WPARAM, LPARAM, BOOL& handled) {
    StopTimers();
    // Leaving the message unhandled passes it on to the base class and the default procedure,
    // which carry out the actual closing.
    handled = FALSE;
    return 0;
}

LRESULT CCloudsecScanView::OnDestroy(UINT, WPARAM, LPARAM, BOOL& handled) {
    StopTimers();
    g_scanPageSlot.Clear(m_hWnd);
    schedObserverRemove(SCHED_CHANNEL_CLOUDSEC, CloudsecScanObserverProc);
    ClearCloudScanTarget(&handOverTarget_);
    handled = FALSE;
    return 0;
}

// ---- starting, cancelling -------------------------------------------------------------------

void CCloudsecScanView::AskBusyOrRefused(const std::wstring& content) {
    CurrentShellEffects().prompts.ask(m_hWnd, L"", L"提示！", content.c_str(), kConfirmButtons, 2, kButtonCancel,
                                      SKIN_DLGICON_INFORMATION);
}

BOOL CCloudsecScanView::StartFileScan(LPCWSTR path) {
    const std::wstring requested = path ? path : L"";
    if (!currentPath_.empty()) {
        if (_wcsicmp(requested.c_str(), currentPath_.c_str()) == 0)
            AskBusyOrRefused(Format(L"您所提交的文件: %ls \r\n已经在扫描中!", NamePart(requested).c_str()));
        else AskBusyOrRefused(Format(L"当前文件: %ls 正在扫描中!\r\n请等待...", NamePart(currentPath_).c_str()));
        return FALSE;
    }
    // The core takes no longer path, and a cut one could name another file.
    if (requested.size() > kLongestPath) {
        AskBusyOrRefused(Format(L"您所提交的文件路径过长，无法云扫描！\r\n文件名称:%ls\r\n路径长度:%u",
                                NamePart(requested).substr(0, 200).c_str(), static_cast<unsigned>(requested.size())));
        return FALSE;
    }
    HANDLE file = CreateFileW(requested.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return FALSE;
    LARGE_INTEGER size = {};
    const bool sized = GetFileSizeEx(file, &size) != FALSE;
    CloseHandle(file);
    if (!sized || static_cast<UINT64>(size.QuadPart) > kLargestFile) {
        std::wstring sizeText = sized ? TakeText(rtlFormatSize(static_cast<ULONG64>(size.QuadPart), (ULONG)-1)) : L"";
        AskBusyOrRefused(Format(L"您所提交的文件过大，请重新选择！\r\n文件名称:%ls\r\n文件大小:%ls",
                                NamePart(requested).c_str(), sizeText.c_str()));
        return FALSE;
    }

    SetTimer(kWatchdogTimer, kWatchdogMs);
    startTime_ = CurrentShellEffects().now();
    currentPath_ = requested;
    // A path the core still holds as pending is no failure: its answer comes to this page.
    SubmitCurrentPath(false);

    panelFields_ = PanelFields();
    panelFields_.name = NamePart(requested);
    panelFields_.path = requested;
    panelFields_.status = PendingScanText();
    panelFields_.color = skins_Querycolor(SKIN_CLR_SCAN_PROGRESS);
    ShowPanel();
    list_.SetAllResults(PendingScanText());
    SetProgressText(Format(L"新建任务:%ls", panelFields_.name.c_str()));
    SetProgressPosition(0);
    ShowCancelButton(kCancelScanTip);
    return TRUE;
}

void CCloudsecScanView::SubmitCurrentPath(bool rescan) {
    if (schedQueryOrUploadCloudsecFileinfoSerialization(currentPath_.c_str()) != 1) return;
    schedQueryOrUploadCloudsecFileinfo(currentPath_.c_str());
    if (rescan)
        OutputDebugStringW(
            Format(L"cloudscan rescan schedQueryOrUploadCloudsecFileinfo:%ls", currentPath_.c_str()).c_str());
}

LRESULT CCloudsecScanView::OnBrowseOrCancel(WORD, WORD, HWND, BOOL&) {
    if (ButtonText() == kBrowseText) {
        std::wstring chosen;
        if (CurrentShellEffects().chooseFile(m_hWnd, &chosen)) StartFileScan(chosen.c_str());
        return 0;
    }
    CancelScan();
    return 0;
}

// The path is needed for the message and for the core's cancel call, so it is cleared after both.
// Answers that still arrive for this file then fail IsCurrentItem and change nothing.
void CCloudsecScanView::CancelScan() {
    StopTimers();
    SetProgressText(Format(L"云扫描任务: %ls 被取消!", NamePart(currentPath_).c_str()));
    ClearPanel();
    list_.SetAllResults(L"");
    SetProgressPosition(0);
    if (!currentPath_.empty()) schedCancelUploadCloudsecFile(currentPath_.c_str());
    currentPath_.clear();
    ShowBrowseButton();
}

void CCloudsecScanView::ShowBrowseButton() {
    if (!button_.IsWindow()) return;
    button_.SetImage(browseImage_);
    button_.SetWindowText(kBrowseText);
    button_.SetToolTipText(kBrowseTip);
    button_.Invalidate();
}

void CCloudsecScanView::ShowCancelButton(LPCWSTR tooltip) {
    if (!button_.IsWindow()) return;
    button_.SetImage(cancelImage_);
    button_.SetWindowText(kCancelText);
    button_.SetToolTipText(tooltip);
    button_.Invalidate();
}

std::wstring CCloudsecScanView::ButtonText() const {
    if (!buttonWindow_ || !::IsWindow(buttonWindow_)) return std::wstring();
    // The zeroed buffer yields an empty string if reading the caption fails.
    wchar_t text[32] = {};
    ::GetWindowTextW(buttonWindow_, text, 32);
    return text;
}

int CCloudsecScanView::ProgressPosition() const {
    return progress_ ? static_cast<int>(::SendMessageW(progress_, PBM_GETPOS, 0, 0)) : 0;
}

// ---- timers ---------------------------------------------------------------------------------

LRESULT CCloudsecScanView::OnTimer(UINT, WPARAM wParam, LPARAM, BOOL& handled) {
    if (wParam == kAnimationTimer) OnAnimationTick();
    else if (wParam == kWatchdogTimer) OnWatchdogTick();
    else handled = FALSE;
    return 0;
}

void CCloudsecScanView::StopTimers() {
    KillTimer(kAnimationTimer);
    KillTimer(kWatchdogTimer);
}

void CCloudsecScanView::ResetAnimation() {
    if (g_animationIndex != 0) g_animationIndex = 0;
}

void CCloudsecScanView::OnAnimationTick() {
    const unsigned rows = static_cast<unsigned>(list_.GetItemCount());
    unsigned& index = g_animationIndex;
    if (rows == 0 || index > rows) {
        KillTimer(kAnimationTimer);
        index = 0;
        return;
    }
    const double share = static_cast<double>(index) / rows * 100.0;
    std::wstring current =
        index < rows ? list_.GetItemText(static_cast<int>(index), CCloudScanListctrl::kColumnEngine) : L"";
    std::wstring previous =
        index > 0 ? list_.GetItemText(static_cast<int>(index) - 1, CCloudScanListctrl::kColumnEngine) : L"";
    SetProgressText(
        Format(L"云扫描进行了: %.1f%%,  当前引擎: %ls, 上个引擎: %ls", share, current.c_str(), previous.c_str()));
    SetProgressPosition(static_cast<int>(share));
    ++index;
}

void CCloudsecScanView::OnWatchdogTick() {
    const UINT64 now = CurrentShellEffects().now();
    if (now > startTime_ + kGiveUpAfterSeconds) {
        EndScanWithTimeout();
    } else if (now > startTime_ + kRequeryAfterSeconds) {
        SubmitCurrentPath(true);
    }
}

// Giving up is not a result: the page says so and takes back the texts that promised one. The
// core still holds the file as pending, since its exchange ended without an answer; it lets go
// of it, so that the retry the page invites sends a query.
void CCloudsecScanView::EndScanWithTimeout() {
    schedReleaseCloudsecPendingPath(currentPath_.c_str());
    StopTimers();
    ResetAnimation();
    SetProgressText(Format(L"文件: %ls 云扫描超时, 请稍后重试!", NamePart(currentPath_).c_str()));
    SetProgressPosition(0);  // a full bar would read as done
    ClearProgressResults();
    if (IsScanProgressText(panelFields_.status)) {
        panelFields_.status.clear();
        ShowPanel();
    }
    currentPath_.clear();
    ShowBrowseButton();
}

void CCloudsecScanView::ClearProgressResults() {
    for (int row = 0; row < list_.GetItemCount(); ++row)
        if (IsScanProgressText(list_.GetItemText(row, CCloudScanListctrl::kColumnResult)))
            list_.SetItemText(row, CCloudScanListctrl::kColumnResult, L"");
}

// ---- answers of the core --------------------------------------------------------------------

LRESULT CCloudsecScanView::OnEngineList(UINT, WPARAM, LPARAM lParam, BOOL&) {
    auto* engines = reinterpret_cast<PMX_LIST>(lParam);
    if (!engines) return 0;
    for (ULONG i = 0; i < engines->Count; ++i)
        list_.UpdateEngine(static_cast<const CloudsecAntiItem*>(engines->Items[i]));
    list_.Invalidate();
    return 0;
}

// The observer forwards items without comparing paths, so this check keeps another file's answer
// off the page. It fails for a null item and whenever no scan is running.
bool CCloudsecScanView::IsCurrentItem(const CloudsecTrackItem* item) const {
    return item && !currentPath_.empty() && _wcsicmp(rtlGetStringOrEmpty(item->Path), currentPath_.c_str()) == 0;
}

LRESULT CCloudsecScanView::OnUploadProgress(UINT, WPARAM, LPARAM lParam, BOOL&) {
    const auto* item = reinterpret_cast<const CloudsecTrackItem*>(lParam);
    if (!IsCurrentItem(item)) return -1;
    if (list_.GetItemCount() == 0) {
        schedQueryCloudsecAntivirtusList();
        return 0;
    }
    const UINT64 size = item->Size, uploaded = item->BytesUploaded;
    startTime_ = CurrentShellEffects().now();
    list_.SetAllResults(L"");
    const COLORREF progressColor = skins_Querycolor(SKIN_CLR_SCAN_PROGRESS);
    if (size != 0 && uploaded == size) {
        ShowItemInPanel(item, kScanResultScanning, progressColor);
        ShowCancelButton(kCancelUploadTip);
    }
    if (size != 0 && uploaded < size) {
        const double share = static_cast<double>(uploaded) / static_cast<double>(size) * 100.0;
        if (g_animationIndex != 0) {
            KillTimer(kAnimationTimer);
            g_animationIndex = 0;
        }
        SetProgressText(Format(L"文件正在提交云扫描...%.1f%%", share));
        SetProgressPosition(static_cast<int>(share));
        ShowItemInPanel(item, kScanResultUploading, progressColor);
        list_.SetAllResults(kScanResultUploading);
    }
    if (uploaded >= size) {
        list_.SetAllResults(kScanResultScanning);
        SetProgressText(L"开始云扫描, 请稍候!");
        SetProgressPosition(0);
        SetTimer(kAnimationTimer, kAnimationMs);
    }
    list_.Invalidate();
    return 0;
}

LRESULT CCloudsecScanView::OnResult(UINT, WPARAM, LPARAM lParam, BOOL&) {
    auto* item = reinterpret_cast<CloudsecTrackItem*>(lParam);
    // A message without a file is no verdict on the one being scanned.
    if (!item) return -1;
    if (!IsCurrentItem(item)) return -1;
    if (list_.GetItemCount() == 0) {
        schedQueryCloudsecAntivirtusList();
        return 0;
    }
    StopTimers();
    ResetAnimation();
    SetProgressText(Format(L"文件: %ls 云扫描完成!", rtlGetStringOrEmpty(item->BaseName)));
    SetProgressPosition(100);
    std::wstring status = kScanResultClean;
    COLORREF color = skins_Querycolor(SKIN_CLR_LEVEL_SAFE);
    list_.SetAllResults(L"");
    if (PMX_LIST results = schedReferenceTrackItemResults(item)) {
        for (ULONG i = 0; i < results->Count; ++i) {
            const auto* result = static_cast<const CloudsecResultItem*>(results->Items[i]);
            if (!result || !result->Engine) continue;
            int row = list_.FindEngineRow(rtlGetStringOrEmpty(result->Engine->EngineName));
            LPCWSTR text = rtlGetStringOrEmpty(result->ResultText);
            if (row < 0 || IsCleanResultText(text)) continue;
            list_.SetItemText(row, CCloudScanListctrl::kColumnResult, text);
            status = kStatusVirus;
            color = skins_Querycolor(SKIN_CLR_LEVEL_DANGER);
        }
        ObrtlDereferenceObject(results);
    }
    ShowItemInPanel(item, status.c_str(), color);
    ShowBrowseButton();
    currentPath_.clear();
    for (int row = 0; row < list_.GetItemCount(); ++row)
        if (list_.GetItemText(row, CCloudScanListctrl::kColumnResult).empty())
            list_.SetItemText(row, CCloudScanListctrl::kColumnResult, kScanResultClean);
    list_.Invalidate();
    return 0;
}

LRESULT CCloudsecScanView::OnEngineLink(int, LPNMHDR header, BOOL&) {
    const auto* notify = reinterpret_cast<const ListNotify*>(header);
    std::wstring engine = list_.GetItemText(notify->item, notify->column);
    OpenEngineInformation(engine.c_str());
    return 0;
}

// ---- what the page shows --------------------------------------------------------------------

void CCloudsecScanView::ShowItemInPanel(const CloudsecTrackItem* item, LPCWSTR status, COLORREF color) {
    // The fields are copies, so ShowPanel can write the panel again after the item is gone, as the
    // timeout does. Size and hashes are newly made strings and go through TakeText to be released.
    panelFields_.name = rtlGetStringOrEmpty(item->BaseName);
    panelFields_.size = TakeText(rtlFormatSize(item->Size, (ULONG)-1));
    panelFields_.path = rtlGetStringOrEmpty(item->Path);
    panelFields_.md5 = TakeText(rtlBufferToHexString(item->Md5, sizeof(item->Md5)));
    panelFields_.digest = TakeText(rtlBufferToHexString(item->Digest2, sizeof(item->Digest2)));
    panelFields_.status = status;
    panelFields_.color = color;
    ShowPanel();
}

void CCloudsecScanView::ShowPanel() {
    // Both texts are rebuilt from the fields each time, so changing one field and calling this is
    // enough.
    const PanelFields& f = panelFields_;
    panel_.SetLabelText(BuildScanFileText(f.name, f.size, f.path).c_str(),
                        BuildScanHashText(f.md5, f.digest, f.status, f.color).c_str());
}

void CCloudsecScanView::ClearPanel() {
    panelFields_ = PanelFields();
    // Sets empty texts directly, because ShowPanel would still write the line labels for empty
    // fields.
    panel_.SetLabelText(L"", L"");
}

void CCloudsecScanView::SetProgressText(const std::wstring& text) { textLabel_.SetLabelText(text.c_str()); }

void CCloudsecScanView::SetProgressPosition(int position) {
    if (progress_) ::SendMessageW(progress_, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}
