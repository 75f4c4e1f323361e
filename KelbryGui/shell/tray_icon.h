// The main window's icon in the taskbar's notification area: a live CPU graph and a tip.
#pragma once
#include <windows.h>
#include <shellapi.h>

#include <brannock/brannock.h>

#include <string>

class CTrayIcon {
public:
    static constexpr UINT kIconId = 1;
    static constexpr size_t kTipLimit = 63;
    static constexpr unsigned kGraphSamples = 9;

    CTrayIcon();
    ~CTrayIcon();

    // Adds the icon for `window`: icon and tip (string) from resource `resourceId`, or the tip
    // given (the shell is asked once, not once for the icon and again for its tip).
    bool Install(HWND window, UINT id, UINT resourceId, const wchar_t* tip = nullptr);
    void SetTip(const wchar_t* text);
    void SetIconAndTip(UINT id, const wchar_t* text, HICON icon);
    // After the taskbar was re-created: the icon comes back with its last tip.
    void Readd();
    // Takes the icon away (WM_CLOSE, and again at destruction; the second time does nothing).
    void Remove();
    // Redraws the graph and the tip from the latest statistics; when both would come out as
    // they are, the shell is not asked.
    void UpdateGraph(const SystemInfoBlock& info);

    bool HasIcon() const { return data_.hIcon != nullptr; }
    HICON Icon() const { return data_.hIcon; }
    HMENU Menu() const { return menu_; }
    void SetMenu(HMENU menu);
    UINT CallbackMessage() const { return callbackMessage_; }
    std::wstring Tip() const { return data_.szTip; }

    // The tray's part of the main window's message map: re-adds the icon on "TaskbarCreated".
    BOOL ProcessWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

private:
    // The newest samples of the two CPU rings that the graph draws, newest first.
    struct GraphSamples {
        unsigned count = 0;
        float kernel[kGraphSamples] = {}, user[kGraphSamples] = {};
        bool operator==(const GraphSamples& other) const;
    };
    static GraphSamples ReadGraphSamples(const SystemInfoBlock& info);
    HICON DrawGraphIcon(const GraphSamples& samples);
    bool Notify(DWORD action);

    NOTIFYICONDATAW data_;
    HMENU menu_ = nullptr;
    UINT taskbarCreatedMessage_;
    UINT callbackMessage_;
    HICON graphMask_ = nullptr;
    HBITMAP graphMaskBitmap_ = nullptr;
    bool graphShown_ = false;
    GraphSamples shownSamples_;
    std::wstring shownTip_;
};
