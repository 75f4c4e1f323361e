// The hosts of the DirectUI option and help pages: one per page kind, for the life of the
// program. A host makes page windows of its kind inside a view, keeps a list of them, closes
// them all when it ends, and lets the engine see the thread's messages before they are
// dispatched (it is one of the message loop's filters while its view exists).
#pragma once
#include <windows.h>

#include <atlwtl/atlwtl.h>
#include <mobrelix/mobrelix.h>

enum DuiPageKind {
    kDuiPageAbout = 1,
    kDuiPageNews = 2,
    kDuiPageGeneral = 3,
    kDuiPageAdvanced = 4,
};

class CDirectuixImpl : public WTL::CMessageFilter {
public:
    CDirectuixImpl() = default;
    CDirectuixImpl(const CDirectuixImpl&) = delete;
    CDirectuixImpl& operator=(const CDirectuixImpl&) = delete;

    // The engine's filter: keys that activate the focused control of a page.
    BOOL PreTranslateMessage(MSG* message) override;

    // First call only: prepares the window list, gives the engine the module that holds the
    // page files (none: the program) and takes the page kind. Returns 0.
    HRESULT Init(HINSTANCE instance, int kind);
    // Makes a page window of the host's kind as a child of `parent` and lists it. Returns 0
    // with the window in *page; E_FAIL when the host is not running, the kind is unknown, the
    // window could not be made, or it could not be listed (the window then exists unlisted).
    HRESULT CreatePageWindow(HWND parent, HWND* page);
    // Closes one page window when it still exists.
    void ClosePageWindow(HWND page);
    // First call only: closes every listed page window and ends the list.
    void Term();

    int Kind() const { return kind_; }
    bool IsRunning() const { return initialized_ && !terminated_; }
    ULONG PageCount();

private:
    struct PageEntry {
        LIST_ENTRY links;
        HWND page;
        HWND parent;
    };

    MX_SERIALIZED_LIST windows_ = {};
    int kind_ = 0;
    BYTE initialized_ = 0;
    BYTE terminated_ = 0;
};

// The program's host of a page kind (nullptr for another kind).
CDirectuixImpl* DirectuixHost(int kind);
