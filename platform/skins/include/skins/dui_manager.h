// The paint manager: it sits on one window, owns the control tree attached to it, lays it out
// to the client area, paints it double-buffered, turns mouse messages into control events and
// hands the controls' notifications to the page's notifiers.
#pragma once

#include "dui_control.h"

class DUI_API CPaintManagerUI {
public:
    CPaintManagerUI();
    ~CPaintManagerUI();
    CPaintManagerUI(const CPaintManagerUI&) = delete;
    CPaintManagerUI& operator=(const CPaintManagerUI&) = delete;

    // The module whose folder holds the page files and images (the program by default).
    static void SetResourceInstance(HINSTANCE instance);
    static HINSTANCE GetResourceInstance();
    // That folder, with its trailing backslash.
    static std::wstring GetResourcePath();

    // Messages of every window that has a paint manager pass through here before they are
    // dispatched (a message loop's filter calls it). True when the message was used up: a
    // key that activates the focused button or option of a page.
    static bool TranslateMessage(const LPMSG msg);

    void Init(HWND window);
    HWND GetPaintWindow() const;

    // Takes the control tree (and its ownership; a previous one is deleted). False for none.
    bool AttachDialog(CControlUI* root);
    CControlUI* GetRoot() const;
    CControlUI* FindControl(LPCWSTR name) const;
    CControlUI* FindControl(POINT pt) const;

    bool AddNotifier(INotifyUI* notifier);
    bool RemoveNotifier(INotifyUI* notifier);
    void SendNotify(CControlUI* sender, LPCWSTR type, WPARAM wParam = 0, LPARAM lParam = 0);

    // Handles the window's message; true with its answer in `result` when it did.
    bool MessageHandler(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result);

    // ---- Window attributes of the page file ("Window" element) --------------------------
    void SetWindowAttribute(LPCWSTR name, LPCWSTR value);
    RECT GetCaptionRect() const;
    SIZE GetRoundCorner() const;
    SIZE GetInitSize() const;

    // ---- Fonts: index -1 is the page's default -----------------------------------------
    int AddFont(LPCWSTR face, int size, bool bold, bool underline, bool italic);
    void SetDefaultFont(LPCWSTR face, int size, bool bold, bool underline, bool italic);
    HFONT GetFont(int index) const;
    HFONT GetUnderlinedFont(int index);
    int GetFontCount() const;

    // ---- Images (loaded once per file, from the resource path) -------------------------
    // A 32-bit premultiplied DIB of the file, or nullptr; the manager keeps it.
    HBITMAP GetImage(const std::wstring& file, SIZE* size);

    // Default attributes per control class ("Default" elements: name="Button" value="...").
    void AddDefaultAttributeList(LPCWSTR controlClass, LPCWSTR list);
    LPCWSTR GetDefaultAttributeList(LPCWSTR controlClass) const;

    // ---- State -------------------------------------------------------------------------
    void Invalidate(const RECT& rc);
    void NeedUpdate();  // the layout is redone before the next paint
    CControlUI* GetFocus() const;
    void SetFocus(CControlUI* control);
    void SetCapture();
    void ReleaseCapture();
    bool IsCaptured() const;
    // A control leaves the tree: the manager forgets it as focus, hot or pressed control.
    void ReapObjects(CControlUI* control);
    // Options of one group on this page.
    void AddOptionGroup(LPCWSTR group, CControlUI* option);
    void RemoveOptionGroup(LPCWSTR group, CControlUI* option);
    int GetOptionGroup(LPCWSTR group, CControlUI** options, int capacity) const;

private:
    struct Impl;
    Impl* m_impl;
};
