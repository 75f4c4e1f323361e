#include "shell/tray_icon.h"

#include "shell/system_info_text.h"

#include <mobrelix/mobrelix.h>
#include <skins/skins.h>

namespace {

constexpr UINT kIconMessageAndTip = NIF_MESSAGE | NIF_ICON | NIF_TIP;

// One memory context for the graph, made on first use and kept for the process.
HDC GraphContext() {
    static HDC context = nullptr;
    if (!context) {
        HDC screen = GetDC(nullptr);
        context = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
    }
    return context;
}

}  // namespace

// Registering a name yields the same number in all programs of the session, which is how the
// shell's "TaskbarCreated" broadcast is recognised.
CTrayIcon::CTrayIcon()
    : taskbarCreatedMessage_(RegisterWindowMessageW(L"TaskbarCreated")),
      callbackMessage_(RegisterWindowMessageW(L"TrayTaskbarNotifyMsg")) {
    // A zero window and icon mean "not installed"; Remove relies on this.
    ZeroMemory(&data_, sizeof(data_));
    data_.cbSize = NOTIFYICONDATAW_V2_SIZE;
    data_.uCallbackMessage = callbackMessage_;
}

CTrayIcon::~CTrayIcon() {
    Remove();
    if (graphMaskBitmap_) DeleteObject(graphMaskBitmap_);
    if (graphMask_) DestroyIcon(graphMask_);
}

bool CTrayIcon::Notify(DWORD action) { return Shell_NotifyIconW(action, &data_) != FALSE; }

bool CTrayIcon::Install(HWND window, UINT id, UINT resourceId, const wchar_t* tip) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    data_.hWnd = window;
    data_.uID = id;
    data_.uFlags = kIconMessageAndTip;
    data_.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(resourceId), IMAGE_ICON,
                                                GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
    if (tip) lstrcpynW(data_.szTip, tip, (int)kTipLimit + 1);
    else LoadStringW(instance, resourceId, data_.szTip, (int)kTipLimit + 1);
    HMENU menu = LoadMenuW(instance, MAKEINTRESOURCEW(resourceId));
    if (menu) SetMenu(menu);
    return Notify(NIM_ADD);
}

// Takes ownership of the menu. Passing the current handle again must not destroy it.
void CTrayIcon::SetMenu(HMENU menu) {
    if (menu_ && menu_ != menu) DestroyMenu(menu_);
    menu_ = menu;
}

void CTrayIcon::SetTip(const wchar_t* text) {
    lstrcpynW(data_.szTip, text ? text : L"", (int)kTipLimit + 1);
    Notify(NIM_MODIFY);
}

// Takes ownership of the icon. The previous one is destroyed only after the shell was told of its
// replacement, and not when the same handle comes back.
void CTrayIcon::SetIconAndTip(UINT id, const wchar_t* text, HICON icon) {
    data_.uID = id;
    data_.uFlags = kIconMessageAndTip;
    lstrcpynW(data_.szTip, text ? text : L"", (int)kTipLimit + 1);
    HICON previous = data_.hIcon;
    data_.hIcon = icon;
    Notify(NIM_MODIFY);
    if (previous && previous != icon) DestroyIcon(previous);
}

void CTrayIcon::Readd() {
    // Deleting first clears a leftover entry with the same id, which would make the add fail; if
    // there is none, the failure is ignored.
    Notify(NIM_DELETE);
    data_.uFlags = kIconMessageAndTip;
    Notify(NIM_ADD);
}

void CTrayIcon::Remove() {
    // The shell finds the icon by window and id, so the delete must come before the window is
    // cleared.
    if (data_.hWnd) Notify(NIM_DELETE);
    if (data_.hIcon) DestroyIcon(data_.hIcon);
    data_.hIcon = nullptr;
    data_.hWnd = nullptr;
    SetMenu(nullptr);
}

bool CTrayIcon::GraphSamples::operator==(const GraphSamples& other) const {
    if (count != other.count) return false;
    for (unsigned i = 0; i < count; ++i)
        if (kernel[i] != other.kernel[i] || user[i] != other.user[i]) return false;
    return true;
}

CTrayIcon::GraphSamples CTrayIcon::ReadGraphSamples(const SystemInfoBlock& info) {
    GraphSamples samples;
    unsigned n = CopyNewestSamples(info.Core.CpuKernelHistory, samples.kernel, kGraphSamples);
    unsigned m = CopyNewestSamples(info.Core.CpuUserHistory, samples.user, kGraphSamples);
    samples.count = m < n ? m : n;
    return samples;
}

HICON CTrayIcon::DrawGraphIcon(const GraphSamples& samples) {
    if (!graphMask_) {
        graphMask_ = static_cast<HICON>(skins_Queryobject(SKIN_OBJ_TRAY_MASK));
        ICONINFO maskInfo = {};
        if (graphMask_ && GetIconInfo(graphMask_, &maskInfo)) {
            graphMaskBitmap_ = maskInfo.hbmMask;
            if (maskInfo.hbmColor) DeleteObject(maskInfo.hbmColor);
        }
    }
    MX_GRAPH_DRAW_INFO graph = {};
    graph.Width = 16;
    graph.Height = 16;
    graph.Flags = MX_GRAPH_USE_LINE_2;
    graph.Step = 2;
    graph.BackColor = RGB(0, 0, 0);
    graph.LineDataCount = samples.count;
    graph.LineData1 = samples.kernel;
    graph.LineData2 = samples.user;
    graph.LineColor1 = skins_Querycolor(SKIN_CLR_GRAPH_LINE1);
    graph.LineColor2 = skins_Querycolor(SKIN_CLR_GRAPH_LINE2);
    graph.LineBackColor1 = GuirtlHalveColorBrightness(skins_Querycolor(SKIN_CLR_GRAPH_FILL1));
    graph.LineBackColor2 = GuirtlHalveColorBrightness(skins_Querycolor(SKIN_CLR_GRAPH_FILL2));

    HBITMAP canvas = static_cast<HBITMAP>(skins_Queryobject(SKIN_OBJ_TRAY_GRAPH));
    if (!canvas) return nullptr;
    HDC context = GraphContext();
    HGDIOBJ old = SelectObject(context, canvas);
    GuirtlDrawGraph(context, &graph);
    SelectObject(context, old);

    ICONINFO iconInfo = {};
    iconInfo.fIcon = TRUE;
    iconInfo.hbmColor = canvas;
    iconInfo.hbmMask = graphMaskBitmap_;
    HICON icon = graphMaskBitmap_ ? CreateIconIndirect(&iconInfo) : nullptr;
    DeleteObject(canvas);  // the icon holds its own copy
    return icon;
}

// An idle machine's graph and tip read the same from second to second: each new icon is a
// round trip to the shell, which redraws the notification area for it.
void CTrayIcon::UpdateGraph(const SystemInfoBlock& info) {
    GraphSamples samples = ReadGraphSamples(info);
    std::wstring tip = FormatTrayTip(info);
    if (graphShown_ && samples == shownSamples_ && tip == shownTip_) return;
    HICON icon = DrawGraphIcon(samples);
    if (!icon) return;  // the icon stays as it was
    SetIconAndTip(kIconId, tip.c_str(), icon);
    graphShown_ = true;
    shownSamples_ = samples;
    shownTip_ = std::move(tip);
}

BOOL CTrayIcon::ProcessWindowMessage(HWND, UINT message, WPARAM, LPARAM, LRESULT& result) {
    // If registering failed the number is 0, which equals WM_NULL; without the second test such
    // messages would re-add the icon. FALSE lets the window's other handlers see the message.
    if (message != taskbarCreatedMessage_ || taskbarCreatedMessage_ == 0) return FALSE;
    Readd();
    result = 0;
    return TRUE;
}
