// Window implementations: dispatch through message maps, the object lookup, subclassing,
// superclassing, the final message and reflection of notifications.
#include <gtest/gtest.h>

#include "test_support.h"

#include <string>
#include <vector>

namespace {

const UINT WM_PROBE = WM_APP + 1;
const UINT WM_NESTED = WM_APP + 2;

// A window whose map records what reached which handler.
class CProbeWindow : public CWindowImpl<CProbeWindow> {
public:
    std::vector<std::string> log;
    bool passFirst = false;  // the first probe handler lets the message go on
    int finalMessages = 0;
    HWND finalHandle = nullptr;
    HWND handleDuringFinal = reinterpret_cast<HWND>(1);

    BEGIN_MSG_MAP(CProbeWindow)
        MESSAGE_HANDLER(WM_PROBE, OnProbeFirst)
        MESSAGE_HANDLER(WM_PROBE, OnProbeSecond)
        COMMAND_ID_HANDLER(100, OnCommand100)
        COMMAND_RANGE_HANDLER(200, 210, OnCommandRange)
        COMMAND_HANDLER(300, BN_CLICKED, OnCommand300Clicked)
        NOTIFY_CODE_HANDLER(NM_CLICK, OnNotifyClick)
        NOTIFY_HANDLER(7, NM_DBLCLK, OnNotifyDblClk7)
        MESSAGE_RANGE_HANDLER(WM_APP + 10, WM_APP + 19, OnRange)
    END_MSG_MAP()

    LRESULT OnProbeFirst(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        log.push_back("first");
        if (passFirst) bHandled = FALSE;
        return 1;
    }
    LRESULT OnProbeSecond(UINT, WPARAM, LPARAM, BOOL&) {
        log.push_back("second");
        return 2;
    }
    LRESULT OnCommand100(WORD code, WORD id, HWND, BOOL&) {
        log.push_back("cmd100:" + std::to_string(code));
        return 0;
    }
    LRESULT OnCommandRange(WORD, WORD id, HWND, BOOL&) {
        log.push_back("range:" + std::to_string(id));
        return 0;
    }
    LRESULT OnCommand300Clicked(WORD, WORD, HWND, BOOL&) {
        log.push_back("cmd300clicked");
        return 0;
    }
    LRESULT OnNotifyClick(int id, LPNMHDR, BOOL&) {
        log.push_back("click:" + std::to_string(id));
        return 55;
    }
    LRESULT OnNotifyDblClk7(int, LPNMHDR, BOOL&) {
        log.push_back("dblclk7");
        return 0;
    }
    LRESULT OnRange(UINT uMsg, WPARAM, LPARAM, BOOL&) { return static_cast<LRESULT>(uMsg - WM_APP); }

    void OnFinalMessage(HWND hWnd) override {
        ++finalMessages;
        finalHandle = hWnd;
        handleDuringFinal = m_hWnd;
    }
};

HWND CreateProbe(CProbeWindow& w) { return w.Create(nullptr, nullptr, L"probe", WS_POPUP); }

TEST(PlatformAtlWtlWindow, MapDispatchesEachKindOfEntryAndFallsThroughWhenAHandlerDeclines) {
    CProbeWindow w;
    ASSERT_NE(CreateProbe(w), nullptr);

    EXPECT_EQ(w.SendMessage(WM_PROBE), 1);
    w.passFirst = true;
    EXPECT_EQ(w.SendMessage(WM_PROBE), 2);
    EXPECT_EQ(w.log, (std::vector<std::string>{"first", "first", "second"}));
    w.log.clear();

    w.SendMessage(WM_COMMAND, MAKEWPARAM(100, 3), 0);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(205, 0), 0);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(211, 0), 0);                 // outside the range: nobody
    w.SendMessage(WM_COMMAND, MAKEWPARAM(300, BN_DOUBLECLICKED), 0);  // wrong code: nobody
    w.SendMessage(WM_COMMAND, MAKEWPARAM(300, BN_CLICKED), 0);
    NMHDR click = {w.m_hWnd, 9, static_cast<UINT>(NM_CLICK)};
    EXPECT_EQ(w.SendMessage(WM_NOTIFY, 9, reinterpret_cast<LPARAM>(&click)), 55);
    NMHDR dbl6 = {w.m_hWnd, 6, static_cast<UINT>(NM_DBLCLK)};
    NMHDR dbl7 = {w.m_hWnd, 7, static_cast<UINT>(NM_DBLCLK)};
    w.SendMessage(WM_NOTIFY, 6, reinterpret_cast<LPARAM>(&dbl6));
    w.SendMessage(WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&dbl7));
    EXPECT_EQ(w.log, (std::vector<std::string>{"cmd100:3", "range:205", "cmd300clicked", "click:9", "dblclk7"}));

    EXPECT_EQ(w.SendMessage(WM_APP + 10), 10);
    EXPECT_EQ(w.SendMessage(WM_APP + 19), 19);
    // Unhandled messages reach the default procedure: WM_GETTEXT returns the real title.
    EXPECT_EQ(w.GetWindowTextString(), L"probe");
    w.DestroyWindow();
}

TEST(PlatformAtlWtlWindow, ObjectLookupIgnoresWindowUserData) {
    // Controls write their own values into GWLP_USERDATA (the separator line writes 11).
    CProbeWindow w;
    ASSERT_NE(CreateProbe(w), nullptr);
    ::SetWindowLongPtrW(w, GWLP_USERDATA, 11);
    EXPECT_EQ(w.SendMessage(WM_PROBE), 1);
    ::SetWindowLongPtrW(w, GWLP_USERDATA, 0);
    EXPECT_EQ(w.SendMessage(WM_PROBE), 1);
    EXPECT_EQ(w.log.size(), 2u);
    EXPECT_EQ(::GetWindowLongPtrW(w, GWLP_USERDATA), 0);
    w.DestroyWindow();
}

TEST(PlatformAtlWtlWindow, FinalMessageComesOnceAfterTheWindowIsGone) {
    CProbeWindow w;
    HWND hWnd = CreateProbe(w);
    ASSERT_NE(hWnd, nullptr);
    ASSERT_TRUE(::DestroyWindow(hWnd));
    EXPECT_EQ(w.finalMessages, 1);
    EXPECT_EQ(w.finalHandle, hWnd);
    EXPECT_EQ(w.handleDuringFinal, nullptr);
    EXPECT_EQ(w.m_hWnd, nullptr);
    // The object can make a new window afterwards.
    ASSERT_NE(CreateProbe(w), nullptr);
    EXPECT_EQ(w.SendMessage(WM_PROBE), 1);
    w.DestroyWindow();
    EXPECT_EQ(w.finalMessages, 2);
}

// A window that owns itself and destroys itself from inside one of its handlers.
class CSelfDeleting : public CWindowImpl<CSelfDeleting> {
public:
    int* deleted;
    explicit CSelfDeleting(int* counter) : deleted(counter) {}
    ~CSelfDeleting() override { ++*deleted; }

    BEGIN_MSG_MAP(CSelfDeleting)
        MESSAGE_HANDLER(WM_PROBE, OnProbe)
    END_MSG_MAP()

    LRESULT OnProbe(UINT, WPARAM, LPARAM, BOOL&) {
        DestroyWindow();  // the final message waits until this handler has returned
        return 77;
    }
    void OnFinalMessage(HWND) override { delete this; }
};

TEST(PlatformAtlWtlWindow, WindowMayDestroyAndDeleteItselfFromAHandler) {
    int deleted = 0;
    auto* w = new CSelfDeleting(&deleted);
    HWND hWnd = w->Create(nullptr, nullptr, nullptr, WS_POPUP);
    ASSERT_NE(hWnd, nullptr);
    EXPECT_EQ(::SendMessageW(hWnd, WM_PROBE, 0, 0), 77);
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(::IsWindow(hWnd));

    // Destroyed from outside: DestroyWindow must not touch the object once it has deleted itself.
    auto* other = new CSelfDeleting(&deleted);
    ASSERT_NE(other->Create(nullptr, nullptr, nullptr, WS_POPUP), nullptr);
    EXPECT_TRUE(other->DestroyWindow());
    EXPECT_EQ(deleted, 2);
}

TEST(PlatformAtlWtlWindow, ObjectDestroyedFirstTakesItsWindowAlongAndNothingReachesItLater) {
    HWND hWnd;
    {
        CProbeWindow w;
        hWnd = CreateProbe(w);
        ASSERT_NE(hWnd, nullptr);
    }
    EXPECT_FALSE(::IsWindow(hWnd));
}

// Subclasses an existing control and counts what it sees.
class CCountingSubclass : public CWindowImpl<CCountingSubclass> {
public:
    int probes = 0;
    const char* name;
    std::vector<std::string>* order;
    CCountingSubclass(const char* n, std::vector<std::string>* o) : name(n), order(o) {}

    BEGIN_MSG_MAP(CCountingSubclass)
        MESSAGE_HANDLER(WM_PROBE, OnProbe)
    END_MSG_MAP()

    LRESULT OnProbe(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        ++probes;
        order->push_back(name);
        bHandled = FALSE;  // let the next procedure see it too
        return 0;
    }
};

TEST(PlatformAtlWtlWindow, TwoSubclassesOfOneControlEachSeeTheirMessagesInOrder) {
    HWND stat = ::CreateWindowExW(0, L"STATIC", L"text", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(stat, nullptr);
    ::SetWindowLongPtrW(stat, GWLP_USERDATA, 11);
    std::vector<std::string> order;
    CCountingSubclass inner("inner", &order), outer("outer", &order);
    ASSERT_TRUE(inner.SubclassWindow(stat));
    ASSERT_TRUE(outer.SubclassWindow(stat));
    ::SendMessageW(stat, WM_PROBE, 0, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner"}));
    // The static control still works beneath both.
    EXPECT_EQ(CWindow(stat).GetWindowTextString(), L"text");

    // The inner one cannot leave while the outer one sits above it, unless forced.
    EXPECT_EQ(inner.UnsubclassWindow(), nullptr);
    EXPECT_EQ(outer.UnsubclassWindow(), stat);
    EXPECT_EQ(inner.UnsubclassWindow(), stat);
    order.clear();
    ::SendMessageW(stat, WM_PROBE, 0, 0);
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(::GetWindowLongPtrW(stat, GWLP_USERDATA), 11);
    ::DestroyWindow(stat);
}

TEST(PlatformAtlWtlWindow, ForcedUnsubclassBelowAnotherKeepsTheChainWorking) {
    HWND stat = ::CreateWindowExW(0, L"STATIC", L"abc", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
    std::vector<std::string> order;
    auto* inner = new CCountingSubclass("inner", &order);
    CCountingSubclass outer("outer", &order);
    ASSERT_TRUE(inner->SubclassWindow(stat));
    ASSERT_TRUE(outer.SubclassWindow(stat));
    delete inner;  // detaches by force; its procedure now only passes messages on
    ::SendMessageW(stat, WM_PROBE, 0, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"outer"}));
    EXPECT_EQ(CWindow(stat).GetWindowTextString(), L"abc");
    EXPECT_TRUE(::IsWindow(stat));  // a subclassed window is not ours to destroy
    ::DestroyWindow(stat);
    EXPECT_EQ(outer.m_hWnd, nullptr);
}

// A superclass of BUTTON through the wrapper's class name, and one declared with own styles.
class CSuperButton : public CWindowImpl<CSuperButton, CButton> {
public:
    BEGIN_MSG_MAP(CSuperButton)
    END_MSG_MAP()
};

class CSuperStatic : public CWindowImpl<CSuperStatic, CStatic> {
public:
    DECLARE_WND_SUPERCLASS_EX(L"AtlWtlTestStatic", L"STATIC", CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, COLOR_WINDOW)
    BEGIN_MSG_MAP(CSuperStatic)
    END_MSG_MAP()
};

TEST(PlatformAtlWtlWindow, SuperclassesKeepTheOriginalBehaviourUnderTheirOwnClass) {
    CSuperButton button;
    ASSERT_NE(button.Create(nullptr, nullptr, L"check", WS_POPUP | BS_AUTOCHECKBOX), nullptr);
    wchar_t cls[64] = {};
    ::GetClassNameW(button, cls, 64);
    EXPECT_EQ(std::wstring(cls).rfind(L"ATL:", 0), 0u) << std::wstring(cls);
    button.SetCheck(BST_CHECKED);
    EXPECT_EQ(button.GetCheck(), BST_CHECKED);

    CSuperStatic label;
    ASSERT_NE(label.Create(nullptr, nullptr, L"label", WS_POPUP), nullptr);
    ::GetClassNameW(label, cls, 64);
    EXPECT_STREQ(cls, L"AtlWtlTestStatic");
    EXPECT_EQ(static_cast<UINT>(::GetClassLongW(label, GCL_STYLE)) & (CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS),
              static_cast<UINT>(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS));
    EXPECT_EQ(static_cast<INT_PTR>(::GetClassLongPtrW(label, GCLP_HBRBACKGROUND)), COLOR_WINDOW + 1);
    EXPECT_EQ(label.GetWindowTextString(), L"label");
    button.DestroyWindow();
    label.DestroyWindow();
}

// A parent whose main map reflects, with an alternate map that a contained window uses.
class CReflectingParent : public CWindowImpl<CReflectingParent> {
public:
    CContainedWindow contained;
    std::vector<std::string> altLog;
    CReflectingParent() : contained(L"BUTTON", this, 1) {}

    BEGIN_MSG_MAP(CReflectingParent)
        REFLECT_NOTIFICATIONS()
        ALT_MSG_MAP(1)
        MESSAGE_HANDLER(WM_PROBE, OnContainedProbe)
        MESSAGE_HANDLER(WM_SETTEXT, OnContainedSetText)
    END_MSG_MAP()

    LRESULT OnContainedProbe(UINT, WPARAM, LPARAM, BOOL&) {
        altLog.push_back("probe");
        return 9;
    }
    LRESULT OnContainedSetText(UINT, WPARAM, LPARAM, BOOL& bHandled) {
        altLog.push_back("settext");
        bHandled = FALSE;  // the button still takes the text
        return 0;
    }
};

// A control that handles the reflected messages it cares about.
class CReflectedButton : public CWindowImpl<CReflectedButton, CButton> {
public:
    std::vector<std::string> log;

    BEGIN_MSG_MAP(CReflectedButton)
        MESSAGE_HANDLER(OCM_COMMAND, OnReflectedCommand)
        MESSAGE_HANDLER(OCM_NOTIFY, OnReflectedNotify)
        MESSAGE_HANDLER(OCM_DRAWITEM, OnReflectedDrawItem)
        DEFAULT_REFLECTION_HANDLER()
    END_MSG_MAP()

    LRESULT OnReflectedCommand(UINT, WPARAM wParam, LPARAM, BOOL&) {
        log.push_back("command:" + std::to_string(HIWORD(wParam)));
        return 0;
    }
    LRESULT OnReflectedNotify(UINT, WPARAM, LPARAM lParam, BOOL&) {
        log.push_back("notify:" + std::to_string(static_cast<int>(reinterpret_cast<LPNMHDR>(lParam)->code)));
        return 42;
    }
    LRESULT OnReflectedDrawItem(UINT, WPARAM, LPARAM, BOOL&) {
        log.push_back("drawitem");
        return TRUE;
    }
};

TEST(PlatformAtlWtlWindow, ReflectedNotificationsReachTheChildThatSentThem) {
    CReflectingParent parent;
    ASSERT_NE(parent.Create(nullptr, CRect(0, 0, 300, 200), L"parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE), nullptr);
    CReflectedButton button;
    ASSERT_NE(button.Create(parent, CRect(10, 10, 110, 40), L"btn", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 301U),
              nullptr);

    button.Click();  // the button sends WM_COMMAND BN_CLICKED to the parent, which reflects it
    NMHDR nm = {button.m_hWnd, 301, static_cast<UINT>(NM_RCLICK)};
    EXPECT_EQ(parent.SendMessage(WM_NOTIFY, 301, reinterpret_cast<LPARAM>(&nm)), 42);
    DRAWITEMSTRUCT dis = {};
    dis.CtlType = ODT_BUTTON;
    dis.CtlID = 301;
    dis.hwndItem = button.m_hWnd;
    parent.SendMessage(WM_DRAWITEM, 301, reinterpret_cast<LPARAM>(&dis));
    EXPECT_EQ(button.log, (std::vector<std::string>{
                              "command:0", "notify:" + std::to_string(static_cast<int>(NM_RCLICK)), "drawitem"}));

    // A reflected message the control does not handle gets the default answer: for
    // WM_CTLCOLORBTN that is a brush, not the 0 of an unhandled message.
    HDC dc = ::GetDC(button);
    EXPECT_NE(parent.SendMessage(WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(button.m_hWnd)),
              0);
    ::ReleaseDC(button, dc);

    // Menu commands (no control) are not reflected anywhere.
    button.log.clear();
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(301, 0), 0);
    EXPECT_TRUE(button.log.empty());
    parent.DestroyWindow();
}

TEST(PlatformAtlWtlWindow, ContainedWindowRoutesToTheAlternateMapOfItsOwner) {
    CReflectingParent parent;
    ASSERT_NE(parent.Create(nullptr, CRect(0, 0, 300, 200), L"parent", WS_OVERLAPPEDWINDOW), nullptr);
    ASSERT_NE(
        parent.contained.Create(parent, CRect(5, 5, 100, 30), L"box", WS_CHILD | WS_VISIBLE | BS_CHECKBOX, 0, 50000U),
        nullptr);
    wchar_t cls[64] = {};
    ::GetClassNameW(parent.contained, cls, 64);
    EXPECT_STREQ(cls, L"ATL:BUTTON");
    EXPECT_EQ(parent.contained.SendMessage(WM_PROBE), 9);
    parent.contained.SetWindowText(L"changed");
    EXPECT_EQ(parent.contained.GetWindowTextString(), L"changed");
    EXPECT_EQ(parent.altLog, (std::vector<std::string>{"probe", "settext"}));
    EXPECT_EQ(::GetDlgCtrlID(parent.contained), 50000);
    parent.DestroyWindow();
    EXPECT_EQ(parent.contained.m_hWnd, nullptr);
}

TEST(PlatformAtlWtlWindow, ContainedWindowSubclassedByAnotherObjectGoesAwayCleanly) {
    // A page's contained button that a bitmap button object subclasses as well.
    for (int round = 0; round < 2; ++round) {
        CReflectingParent parent;
        ASSERT_NE(parent.Create(nullptr, CRect(0, 0, 200, 100), L"parent", WS_OVERLAPPEDWINDOW), nullptr);
        ASSERT_NE(parent.contained.Create(parent, CRect(5, 5, 100, 30), L"browse", WS_CHILD | WS_VISIBLE, 0, 250U),
                  nullptr);
        std::vector<std::string> order;
        CCountingSubclass bitmapButton("bitmap", &order);
        ASSERT_TRUE(bitmapButton.SubclassWindow(parent.contained));
        EXPECT_EQ(parent.contained.SendMessage(WM_PROBE), 9);  // the subclass passes it on to the owner's map
        EXPECT_EQ(order, (std::vector<std::string>{"bitmap"}));
        parent.DestroyWindow();
        EXPECT_EQ(parent.contained.m_hWnd, nullptr);
        EXPECT_EQ(bitmapButton.m_hWnd, nullptr);
    }
}

// The handled flag of BEGIN_MSG_MAP_EX survives a message sent while a handler runs.
class CCrackedWindow : public CWindowImpl<CCrackedWindow> {
public:
    bool nestedSeen = false;
    BEGIN_MSG_MAP_EX(CCrackedWindow)
        MESSAGE_HANDLER_EX(WM_PROBE, OnProbe)
        MESSAGE_HANDLER_EX(WM_NESTED, OnNested)
        MSG_WM_SIZE(OnSize)
    END_MSG_MAP()

    LRESULT OnProbe(UINT, WPARAM, LPARAM) {
        SetMsgHandled(FALSE);    // we want the default processing ...
        SendMessage(WM_NESTED);  // ... even though this nested message is handled
        return 5;
    }
    LRESULT OnNested(UINT, WPARAM, LPARAM) {
        nestedSeen = true;
        return 0;
    }
    CSize lastSize;
    void OnSize(UINT, CSize size) { lastSize = size; }
};

TEST(PlatformAtlWtlWindow, HandledFlagOfTheOuterMessageSurvivesNestedMessages) {
    CCrackedWindow w;
    ASSERT_NE(w.Create(nullptr, nullptr, nullptr, WS_POPUP), nullptr);
    // Unhandled, so the default procedure answers 0 instead of the handler's 5.
    EXPECT_EQ(w.SendMessage(WM_PROBE), 0);
    EXPECT_TRUE(w.nestedSeen);
    w.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(120, 0xFFFF));
    EXPECT_EQ(w.lastSize.cx, 120);
    EXPECT_EQ(w.lastSize.cy, -1);  // packed coordinates are signed
    w.DestroyWindow();
}

// Chaining to a member's map and to an alternate map of a base.
class CMemberMap : public CMessageMap {
public:
    int seen = 0;
    BEGIN_MSG_MAP(CMemberMap)
        MESSAGE_HANDLER(WM_PROBE, OnProbe)
        ALT_MSG_MAP(2)
        MESSAGE_HANDLER(WM_NESTED, OnProbe)
    END_MSG_MAP()
    LRESULT OnProbe(UINT, WPARAM, LPARAM, BOOL&) { return ++seen; }
};

class CChainingWindow : public CWindowImpl<CChainingWindow> {
public:
    CMemberMap member;
    BEGIN_MSG_MAP(CChainingWindow)
        CHAIN_MSG_MAP_MEMBER(member)
        CHAIN_MSG_MAP_ALT_MEMBER(member, 2)
    END_MSG_MAP()
};

TEST(PlatformAtlWtlWindow, ChainedMapsAnswerForTheWindow) {
    CChainingWindow w;
    ASSERT_NE(w.Create(nullptr, nullptr, nullptr, WS_POPUP), nullptr);
    EXPECT_EQ(w.SendMessage(WM_PROBE), 1);
    EXPECT_EQ(w.SendMessage(WM_NESTED), 2);
    w.DestroyWindow();
}

TEST(PlatformAtlWtlWindow, GeometryHelpersOfAnOverlappedWindow) {
    CProbeWindow w;
    ASSERT_NE(w.Create(nullptr, CRect(0, 0, 200, 100), L"geometry", WS_OVERLAPPEDWINDOW), nullptr);
    ASSERT_TRUE(w.ResizeClient(790, 480));
    CRect client;
    w.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(790, 480));
    ASSERT_TRUE(w.ResizeClient(-1, 300));  // keeps the width
    w.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(790, 300));

    HWND child =
        ::CreateWindowExW(0, L"STATIC", L"", WS_CHILD, 0, 0, 40, 20, w, reinterpret_cast<HMENU>(7), nullptr, nullptr);
    CWindow c(child);
    c.CenterWindow();
    CRect rc;
    c.GetWindowRect(&rc);
    w.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(375, 140, 415, 160));
    EXPECT_EQ(w.GetDlgItem(7).m_hWnd, child);
    EXPECT_EQ(c.GetParent().m_hWnd, w.m_hWnd);
    EXPECT_EQ(c.GetTopLevelParent().m_hWnd, w.m_hWnd);
    EXPECT_TRUE(c.ModifyStyle(0, WS_DISABLED));
    EXPECT_FALSE(c.ModifyStyle(0, WS_DISABLED));  // nothing changed
    w.DestroyWindow();
}

TEST(PlatformAtlWtlWindow, FailedCreationLeavesTheObjectReusable) {
    class CRefusing : public CWindowImpl<CRefusing> {
    public:
        bool refuse = true;
        int finals = 0;
        BEGIN_MSG_MAP(CRefusing)
            MESSAGE_HANDLER(WM_CREATE, OnCreate)
        END_MSG_MAP()
        LRESULT OnCreate(UINT, WPARAM, LPARAM, BOOL&) { return refuse ? -1 : 0; }
        void OnFinalMessage(HWND) override { ++finals; }
    };
    CRefusing w;
    EXPECT_EQ(w.Create(nullptr, nullptr, nullptr, WS_POPUP), nullptr);
    EXPECT_EQ(w.m_hWnd, nullptr);
    EXPECT_EQ(w.finals, 0);  // never created, so no final message: the caller still owns the object
    w.refuse = false;
    ASSERT_NE(w.Create(nullptr, nullptr, nullptr, WS_POPUP), nullptr);
    // A window created without our object afterwards must not pick up a stale creation record.
    HWND plain = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(plain, nullptr);
    ::DestroyWindow(plain);
    w.DestroyWindow();
    EXPECT_EQ(w.finals, 1);
}

}  // namespace
