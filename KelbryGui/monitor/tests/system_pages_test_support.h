// Shared pieces of the system pages' tests: real service items from the service control
// manager, synthetic observer events, a top-level host window that records what the pages
// send it, and recorded outside actions.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <kelbrycore/kelbrycore.h>
#include <brannock/brannock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gdi_objects.h"
#include <message_pump.h>
#include <platform_screenshot.h>
#include "app/tests/recorded_shell_effects.h"
#include "controls/list_ctrl_data.h"
#include "monitor/driver_detail_dialog.h"
#include "monitor/proc_history_detail_dialog.h"
#include "app/shell_actions.h"
#include "shell/run.h"

namespace system_pages_test {

// Every service and driver the service control manager knows, as fresh items (one reference
// each, released by the destructor).
class ServiceItems {
public:
    ServiceItems() {
        SC_HANDLE manager = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_ENUMERATE_SERVICE);
        ULONG count = 0;
        LPENUM_SERVICE_STATUS_PROCESSW entries = manager ? svcEnumServices(manager, 0, 0, &count) : nullptr;
        for (ULONG i = 0; i < count; ++i)
            if (PEX_SERVICE_ITEM item = exCreateServiceItem(&entries[i])) items_.push_back(item);
        rtlFree(entries);
        if (manager) CloseServiceHandle(manager);
    }
    ~ServiceItems() {
        for (PEX_SERVICE_ITEM item : items_) ObrtlDereferenceObject(item);
    }
    const std::vector<PEX_SERVICE_ITEM>& All() const { return items_; }
    static bool IsDriver(PEX_SERVICE_ITEM item) {
        return item->Type == SERVICE_KERNEL_DRIVER || item->Type == SERVICE_FILE_SYSTEM_DRIVER;
    }
    // The first item that matches, or nullptr.
    template <class Match>
    PEX_SERVICE_ITEM Find(Match match) const {
        for (PEX_SERVICE_ITEM item : items_)
            if (match(item)) return item;
        return nullptr;
    }
    template <class Match>
    size_t Count(Match match) const {
        size_t n = 0;
        for (PEX_SERVICE_ITEM item : items_) n += match(item) ? 1 : 0;
        return n;
    }

private:
    std::vector<PEX_SERVICE_ITEM> items_;
};

inline ObserverEvent ServiceEvent(UINT_PTR action, PVOID item) {
    ObserverEvent event = {};
    event.Category = SCHED_CATEGORY_SERVICE;
    event.Action = action;
    event.ItemOrCount = reinterpret_cast<UINT_PTR>(item);
    return event;
}

// A plain top-level window for the pages, which records UM_SELECT_PROCESS.
class HostWindow {
public:
    HostWindow() {
        static ATOM atom = [] {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = Procedure;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"SystemPagesTestHost";
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            return RegisterClassW(&wc);
        }();
        (void)atom;
        window_ = CreateWindowExW(0, L"SystemPagesTestHost", L"system pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  900, 560, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~HostWindow() {
        if (IsWindow(window_)) DestroyWindow(window_);
    }
    HWND Window() const { return window_; }
    std::vector<std::pair<WPARAM, LPARAM>> selections;  // UM_SELECT_PROCESS received

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        auto* self = reinterpret_cast<HostWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self != nullptr && message == WM_USER + 180) {
            self->selections.push_back({wParam, lParam});
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    HWND window_ = nullptr;
};

// The outside actions, recorded instead of done (restored by the destructor).
using RecordedActions = RecordedShellEffects;

using message_pump::Pump;

// Saves what the window shows, its top-level window held above the other tests' windows on the
// shared screen meanwhile.
inline bool TopmostShot(HWND window, const wchar_t* name) {
    HWND top = GetAncestor(window, GA_ROOT);
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    SetWindowPos(top, HWND_TOPMOST, 0, 0, 0, 0, flags);
    RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    Pump(400);
    const bool saved = platform_test::SaveWindowShot(window, name);
    SetWindowPos(top, HWND_NOTOPMOST, 0, 0, 0, 0, flags);
    return saved;
}

inline LONG GdiObjects() { return static_cast<LONG>(CountGdiObjects()); }

// The width of the column created as `creation`, wherever the header shows it.
inline int CreatedColumnWidth(const CVistaListCtrl& list, int creation) {
    return list.GetColumnWidth(list.GetColumnPosition(creation));
}

// A header drag as the user makes it: the column shown at `from` dropped at `to`.
inline void DragHeader(CVistaListCtrl& list, int from, int to) { ASSERT_TRUE(list.MoveColumn(from, to)); }

// What a shown detail dialog answers as the user handles it: the smallest size it may be
// dragged to, how many moves a press and drag on its surface asks the system for (the move
// loop itself is stood in for), and whether its close box leaves it hidden but alive.
struct DetailDialogAnswers {
    POINT minimum;
    int surfaceMoves;
    bool closeHides;
};
inline DetailDialogAnswers AskDetailDialog(HWND dialog) {
    DetailDialogAnswers answers = {};
    MINMAXINFO info = {};
    SendMessageW(dialog, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    answers.minimum = info.ptMinTrackSize;
    auto countMoves = [](HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR moves) {
        if (message != WM_SYSCOMMAND || wParam != (SC_MOVE | HTCAPTION))
            return DefSubclassProc(window, message, wParam, lParam);
        ++*reinterpret_cast<int*>(moves);
        return LRESULT(0);
    };
    SetWindowSubclass(dialog, countMoves, 1, reinterpret_cast<DWORD_PTR>(&answers.surfaceMoves));
    SendMessageW(dialog, WM_MOUSEMOVE, 0, MAKELPARAM(300, 200));  // a mere pass moves nothing
    SendMessageW(dialog, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 200));
    RemoveWindowSubclass(dialog, countMoves, 1);
    SendMessageW(dialog, WM_CLOSE, 0, 0);
    answers.closeHides = IsWindow(dialog) && !IsWindowVisible(dialog);
    return answers;
}

// What the page tests start with: the common controls, the program's dialog class and the
// process-data library (which their suites clean up again).
inline void StartPageTestSuite() {
    INITCOMMONCONTROLSEX controls = {sizeof(controls), ICC_WIN95_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterTorvaneDialogClass(GetModuleHandleW(nullptr));
    coreInitializeCoreLibrary(-1);
}

// A suite over the service and driver pages: the pages' start and the process and service data
// read once; the dialogs' windows and the process-data library go before the program ends.
class ServicePagesSuite : public testing::Test {
protected:
    static void SetUpTestSuite() {
        StartPageTestSuite();
        exProcessProviderUpdate(nullptr);
        exServiceProviderUpdate(nullptr);
    }
    static void TearDownTestSuite() {
        CloseDriverDetailForGood();
        DestroyProcHistoryDetail();
        coreCleanupCoreLibrary();
    }
};

}  // namespace system_pages_test
