// The DirectUI engine: page files built into control trees, layout, painting of images, and
// mouse and key input turned into the notifications a page hears.
#include <skins/dui.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The process id in the name keeps test processes running side by side out of each other's files.
// The closing backslash lets callers append a bare file name. The folder is made on the first call
// only.
std::wstring TempFolder() {
    static std::wstring folder;
    if (folder.empty()) {
        wchar_t base[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, base);
        folder = std::wstring(base) + L"dui_test_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(folder.c_str(), nullptr);
    }
    return folder;
}

std::wstring WriteTestFile(const wchar_t* name, const std::string& utf8) {
    const std::wstring path = TempFolder() + name;
    // CREATE_ALWAYS empties an existing file, so a short page.xml does not keep the tail of a
    // longer one written by an earlier test. Share mode 0 means the handle must be closed before a
    // builder can open the file.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr);
    CloseHandle(file);
    return path;
}

// A 32-bit bottom-up BMP of w x h whose left half is red and right half blue.
std::wstring WriteTwoColourBitmap(const wchar_t* name, int w, int h) {
    // At four bytes a pixel each row is already a multiple of four bytes long, so the rows need no
    // padding.
    std::string data(static_cast<size_t>(w * h * 4), '\0');
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = reinterpret_cast<unsigned char*>(&data[static_cast<size_t>((y * w + x) * 4)]);
            // For w = 20, columns 0 to 9 are red and 10 to 19 blue. All rows are alike, so the
            // bottom-up order cannot affect a test.
            const bool left = x < w / 2;
            p[0] = left ? 0 : 255;  // blue
            p[1] = 0;
            p[2] = left ? 255 : 0;  // red
            p[3] = 255;
        }
    BITMAPFILEHEADER file = {};
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof(info);
    info.biWidth = w;
    info.biHeight = h;
    info.biPlanes = 1;
    info.biBitCount = 32;
    file.bfType = 0x4D42;
    // The pixels follow the two headers directly: 14 + 40 = 54 bytes in. A 20 x 10 picture makes a
    // file of 54 + 800 = 854 bytes.
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(data.size());
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
    bytes += data;
    return WriteTestFile(name, bytes);
}

// The expected numbers in the tree test are worked out from this page, so a changed size, inset or
// element order must be followed there. "filler" and "custom" have no height and share the spare
// room; "ok" takes its width from the Button default, while "cancel" overrides it.
const char kPage[] = R"xml(<?xml version="1.0" encoding="utf-8"?>
<Window caption="0,0,0,24" roundcorner="4,4" size="300,200">
  <Font name="Microsoft YaHei" size="12" default="true"/>
  <Font name="Microsoft YaHei" size="16" bold="true"/>
  <Default name="Button" value="textcolor=&quot;#FF112233&quot; width=&quot;60&quot;"/>
  <VerticalLayout name="root" inset="10,10,10,10" childpadding="5">
    <Label name="title" text="标题" height="20" font="1"/>
    <HorizontalLayout name="row" height="30">
      <Button name="ok" text="确定"/>
      <Button name="cancel" text="取消" width="80" textcolor="#FF445566"/>
      <Control name="rest"/>
    </HorizontalLayout>
    <Control name="filler"/>
    <TabLayout name="switch" height="40" selectedid="1">
      <Label name="first"/>
      <Label name="second"/>
    </TabLayout>
    <Custom name="custom"/>
    <Unknown name="dropped"/>
  </VerticalLayout>
</Window>
)xml";

class CustomControl : public CControlUI {
public:
    // A class name of its own lets the test tell that the control in the tree came from the
    // callback.
    LPCWSTR GetClass() const override { return L"CustomUI"; }
};

class RecordingCallback : public IDialogBuilderCallback {
public:
    // Records each request before answering, so refused names are listed too. A null answer makes
    // the builder leave the element out. The new control is handed over to the tree; the callback
    // keeps no pointer to it.
    CControlUI* CreateControl(LPCWSTR className) override {
        asked.push_back(className);
        return std::wstring(className) == L"Custom" ? new CustomControl : nullptr;
    }
    std::vector<std::wstring> asked;
};

// A page window: the paint manager on a plain CDuiBaseWindowWnd, and the notifications heard.
class TestPage : public CDuiBaseWindowWnd, public INotifyUI {
public:
    explicit TestPage(bool* finalSeen = nullptr) : finalSeen_(finalSeen) {}
    LPCWSTR GetWindowClassName() const override { return L"DuiTestPage"; }
    // The manager is bound to the window on WM_CREATE, before it is offered that same message. It
    // sees each message first, and only what it does not claim goes on to the base class.
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override {
        if (msg == WM_CREATE) pm.Init(m_hWnd);
        LRESULT result = 0;
        if (pm.MessageHandler(msg, wParam, lParam, result)) return result;
        return CDuiBaseWindowWnd::HandleMessage(msg, wParam, lParam);
    }
    // Only raises the flag and does not delete the page, since the fixture deletes it. The flag
    // lives in the fixture, outside the page.
    void OnFinalMessage(HWND) override {
        if (finalSeen_) *finalSeen_ = true;
    }
    // Entries read "type:name", as in "click:ok". A null sender and a sender without a name both
    // leave the part after the colon empty.
    void Notify(TNotifyUI& msg) override {
        heard.push_back(msg.sType + L":" + (msg.pSender ? msg.pSender->GetName() : L""));
    }
    // The manager is handed to the builder as well, so that the page's fonts and window settings
    // reach it. When no tree comes back, nothing is attached and the page is not added as a
    // notifier.
    bool Build(const std::string& xml, IDialogBuilderCallback* callback = nullptr) {
        CDialogBuilder builder;
        const std::wstring path = WriteTestFile(L"page.xml", xml);
        CControlUI* root = builder.Create(path.c_str(), nullptr, callback, &pm);
        if (!root) return false;
        pm.AttachDialog(root);
        pm.AddNotifier(this);
        return true;
    }
    // UpdateWindow has WM_PAINT handled before it returns, so control positions can be read
    // straight afterwards without a message loop. It must run after Build and again after the tree
    // changes, before Click relies on a position.
    void Layout() {
        InvalidateRect(m_hWnd, nullptr, FALSE);
        UpdateWindow(m_hWnd);
    }
    // Aims at the centre of the control's last laid out rectangle. The ASSERT leaves only this
    // helper, so the test itself runs on after an unknown name.
    void Click(LPCWSTR name) {
        CControlUI* control = pm.FindControl(name);
        ASSERT_NE(control, nullptr) << "no control named " << std::string(name, name + wcslen(name));
        const RECT& rc = control->GetPos();
        ClickAt((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    }
    // The move comes first so that the control under the pointer is known before the press. The
    // messages are sent, not posted, so what they cause is in "heard" on return.
    void ClickAt(int x, int y) {
        SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
        SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    }

    CPaintManagerUI pm;
    std::vector<std::wstring> heard;

private:
    bool* finalSeen_;
};

class PlatformSkinsDui : public ::testing::Test {
protected:
    void SetUp() override {
        page_ = new TestPage(&finalSeen_);
        // WS_POPUP without a border gives a client area as large as the window, 300 x 200, which
        // the expected positions count on.
        ASSERT_NE(page_->Create(nullptr, L"dui", WS_POPUP | WS_VISIBLE, 0, 50, 50, 300, 200), nullptr);
    }
    // The window has to go first, because its messages are handled by the page object.
    // DestroyWindow returns after the final message, so the flag can be checked at once and the
    // page deleted after it.
    void TearDown() override {
        if (IsWindow(*page_)) DestroyWindow(*page_);
        EXPECT_TRUE(finalSeen_);
        delete page_;
    }
    TestPage* page_ = nullptr;
    bool finalSeen_ = false;
};

TEST_F(PlatformSkinsDui, BuildsTheTreeWithLayoutNamesDefaultsAndCustomControls) {
    RecordingCallback callback;
    ASSERT_TRUE(page_->Build(kPage, &callback));
    page_->Layout();
    CPaintManagerUI& pm = page_->pm;

    // Window attributes and fonts.
    EXPECT_EQ(pm.GetCaptionRect().bottom, 24);
    EXPECT_EQ(pm.GetRoundCorner().cx, 4);
    EXPECT_EQ(pm.GetInitSize().cx, 300);
    EXPECT_EQ(pm.GetFontCount(), 2);

    // Classes and names, and the callback asked only for what the engine does not know.
    struct Named {
        const wchar_t* name;
        const wchar_t* cls;
    } expected[] = {{L"root", L"VerticalLayoutUI"}, {L"title", L"LabelUI"},      {L"row", L"HorizontalLayoutUI"},
                    {L"ok", L"ButtonUI"},           {L"switch", L"TabLayoutUI"}, {L"custom", L"CustomUI"}};
    for (const Named& n : expected) {
        CControlUI* control = pm.FindControl(n.name);
        ASSERT_NE(control, nullptr);
        EXPECT_STREQ(control->GetClass(), n.cls);
    }
    // A refused element is skipped and the rest of the page is still built.
    EXPECT_EQ(pm.FindControl(L"dropped"), nullptr);
    // One request for each unknown element, in page order.
    EXPECT_EQ(callback.asked, (std::vector<std::wstring>{L"Custom", L"Unknown"}));
    EXPECT_EQ(pm.FindControl(L"title")->GetText(), L"标题");

    // Class defaults apply unless the element says otherwise.
    EXPECT_EQ(pm.FindControl(L"ok")->GetTextColor(), 0xFF112233u);
    EXPECT_EQ(pm.FindControl(L"cancel")->GetTextColor(), 0xFF445566u);

    // Layout of a 300 x 200 client: inset 10, child padding 5; fixed heights kept, the filler and
    // the custom control share what is left (200 - 20 - 20 - 30 - 40 - 4 * 5 = 70).
    auto pos = [&](const wchar_t* name) { return pm.FindControl(name)->GetPos(); };
    EXPECT_EQ(pos(L"title").top, 10);
    EXPECT_EQ(pos(L"title").bottom, 30);
    // The title ends at 30, plus padding 5 gives 35. The row is 30 high and ends at 65, plus 5
    // gives 70 for the filler.
    EXPECT_EQ(pos(L"row").top, 35);
    EXPECT_EQ(pos(L"filler").top, 70);
    EXPECT_EQ(pos(L"filler").bottom - pos(L"filler").top, 35);
    // The filler takes 70 to 105, the tab layout 110 to 150 and the custom control 155 to 190,
    // which is the client height less the inset. The dropped element takes no room and no padding.
    EXPECT_EQ(pos(L"custom").bottom, 190);
    EXPECT_EQ(pos(L"ok").left, 10);
    // The row has no child padding, so its children touch: 10 + 60 = 70, then 70 + 80 = 150, and
    // "rest" takes what is left up to 300 - 10 = 290.
    EXPECT_EQ(pos(L"ok").right, 70);
    EXPECT_EQ(pos(L"cancel").right, 150);
    EXPECT_EQ(pos(L"rest").right, 290);

    // The tab layout shows only the item named by selectedid.
    auto* tabs = static_cast<CTabLayoutUI*>(pm.FindControl(L"switch")->GetInterface(L"TabLayout"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_FALSE(pm.FindControl(L"first")->IsVisible());
    EXPECT_TRUE(pm.FindControl(L"second")->IsVisible());
    // With two items the valid indexes are 0 and 1. A refused index leaves the selection as it
    // was.
    EXPECT_FALSE(tabs->SelectItem(2));
    EXPECT_FALSE(tabs->SelectItem(-1));
    EXPECT_EQ(tabs->GetCurSel(), 1);
    EXPECT_TRUE(tabs->SelectItem(0));
    EXPECT_TRUE(pm.FindControl(L"first")->IsVisible());
}

TEST_F(PlatformSkinsDui, FilesThatHoldNoPageBuildNothing) {
    CDialogBuilder builder;
    struct Case {
        const wchar_t* name;
        const char* text;
    } cases[] = {
        {L"empty.xml", ""},
        {L"broken.xml", "<Window><VerticalLayout></Window"},
        {L"settings_only.xml", "<Window><Font name=\"x\" size=\"12\"/></Window>"},
        {L"unknown_root.xml", "<Window><Nothing/></Window>"},
    };
    // One builder reads all the files in turn, so a failed file must not spoil the next.
    for (const Case& c : cases) {
        const std::wstring path = WriteTestFile(c.name, c.text);
        EXPECT_EQ(builder.Create(path.c_str(), nullptr, nullptr, &page_->pm), nullptr) << c.text;
    }
    EXPECT_EQ(builder.Create((TempFolder() + L"missing.xml").c_str()), nullptr);
    EXPECT_EQ(builder.Create(nullptr), nullptr);
    EXPECT_FALSE(page_->pm.AttachDialog(nullptr));
    // Without a manager a file still builds (its page settings are skipped).
    const int fonts = page_->pm.GetFontCount();
    const std::wstring path = WriteTestFile(L"plain.xml", "<Window><Font size=\"9\"/><Container name=\"c\"/></Window>");
    CControlUI* tree = builder.Create(path.c_str());
    ASSERT_NE(tree, nullptr);
    EXPECT_EQ(tree->GetName(), L"c");
    // Compared with a count taken after the loop, not with zero, because settings_only.xml was
    // read with this manager and holds a font.
    EXPECT_EQ(page_->pm.GetFontCount(), fonts);
    // This tree was never attached to a manager, so the test has to delete it.
    delete tree;
}

TEST_F(PlatformSkinsDui, MouseAndKeysReachTheNotifierAsNamedNotifications) {
    ASSERT_TRUE(page_->Build(R"xml(<Window><VerticalLayout>
      <Button name="go" text="go" height="30"/>
      <Option name="lone" text="lone" height="30"/>
      <Option name="a(0)" group="g" height="30" selected="true"/>
      <Option name="b(1)" group="g" height="30"/>
      <Text name="site" text="site" link="true" height="30"/>
      <Text name="plain" text="plain" height="30"/>
    </VerticalLayout></Window>)xml"));
    page_->Layout();
    ASSERT_FALSE(page_->heard.empty());
    EXPECT_EQ(page_->heard.front(), L"windowinit:");  // first paint, sent by the root
    page_->heard.clear();

    page_->Click(L"go");
    page_->Click(L"lone");
    page_->Click(L"lone");
    page_->Click(L"b(1)");
    page_->Click(L"b(1)");  // already selected in its group: no change
    page_->Click(L"site");
    page_->Click(L"plain");  // a text without link takes no mouse
    // "lone" has no group, so each click toggles it and is heard. Selecting "b(1)" clears "a(0)"
    // without a notification from "a(0)". The link does not take the focus, so no "killfocus:b(1)"
    // follows here.
    EXPECT_EQ(page_->heard, (std::vector<std::wstring>{L"setfocus:go", L"click:go", L"killfocus:go", L"setfocus:lone",
                                                       L"selectchanged:lone", L"selectchanged:lone", L"killfocus:lone",
                                                       L"setfocus:b(1)", L"selectchanged:b(1)", L"link:site"}));
    auto option = [&](const wchar_t* name) {
        // The cast checks nothing at run time, so the interface name and the class must belong
        // together.
        return static_cast<COptionUI*>(page_->pm.FindControl(name)->GetInterface(L"Option"));
    };
    EXPECT_FALSE(option(L"lone")->IsSelected());
    EXPECT_FALSE(option(L"a(0)")->IsSelected());
    EXPECT_TRUE(option(L"b(1)")->IsSelected());

    // A press that is released outside the button is no click.
    page_->heard.clear();
    const RECT go = page_->pm.FindControl(L"go")->GetPos();
    page_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(go.left + 5, go.top + 5));
    // With rows 30 high the button spans 0 to 30, so the release at y = 70 falls on "a(0)", which
    // must not react either.
    page_->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(go.left + 5, go.bottom + 40));
    // The focus moves on the press alone. It was still on "b(1)", as neither text took it.
    EXPECT_EQ(page_->heard, (std::vector<std::wstring>{L"killfocus:b(1)", L"setfocus:go"}));

    // Space on the focused button, through the message filter, clicks it.
    page_->heard.clear();
    // Relies on the press above having left the focus on "go".
    MSG key = {*page_, WM_KEYDOWN, VK_SPACE, 0};
    EXPECT_TRUE(CPaintManagerUI::TranslateMessage(&key));
    MSG other = {*page_, WM_KEYDOWN, 'A', 0};
    EXPECT_FALSE(CPaintManagerUI::TranslateMessage(&other));
    MSG elsewhere = {GetDesktopWindow(), WM_KEYDOWN, VK_SPACE, 0};
    // The same key for a window that is not a page is left alone.
    EXPECT_FALSE(CPaintManagerUI::TranslateMessage(&elsewhere));
    EXPECT_EQ(page_->heard, (std::vector<std::wstring>{L"click:go"}));
}

TEST_F(PlatformSkinsDui, RemovedControlsAreForgottenAndNotifiersMayLeaveWhileCalled) {
    ASSERT_TRUE(page_->Build(R"xml(<Window><VerticalLayout name="list">
      <Button name="one" height="30"/><Button name="two" height="30"/></VerticalLayout></Window>)xml"));
    page_->Layout();
    page_->Click(L"one");
    auto* list = static_cast<CContainerUI*>(page_->pm.FindControl(L"list")->GetInterface(L"Container"));
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->Remove(page_->pm.FindControl(L"one")));  // focused and hot
    // The removed button held the focus from the click, so the manager must drop its pointer to
    // it.
    EXPECT_EQ(page_->pm.GetFocus(), nullptr);
    EXPECT_EQ(list->GetCount(), 1);
    // Lays out again so that "two" moves up into the place of "one"; the next click lands where
    // the removed button was.
    page_->Layout();
    page_->heard.clear();
    page_->Click(L"two");  // would touch the removed control if the manager still knew it
    // No "killfocus:one" is heard, since the focus was already cleared by the removal.
    EXPECT_EQ(page_->heard, (std::vector<std::wstring>{L"setfocus:two", L"click:two"}));

    struct Leaver : INotifyUI {
        CPaintManagerUI* pm = nullptr;
        int calls = 0;
        void Notify(TNotifyUI&) override {
            ++calls;
            // Leaves the notifier list while the manager is still calling its members, so the
            // manager's walk over the list has to bear a change under it.
            pm->RemoveNotifier(this);
        }
    } leaver;
    leaver.pm = &page_->pm;
    page_->pm.AddNotifier(&leaver);
    // A notifier is registered once, so the single RemoveNotifier in Notify is enough to end the
    // calls.
    EXPECT_FALSE(page_->pm.AddNotifier(&leaver));
    page_->pm.SendNotify(nullptr, L"a");
    page_->pm.SendNotify(nullptr, L"b");
    // Only "a" was heard. Having left also matters for the end of the test: "leaver" is a local
    // and is gone before TearDown destroys the window.
    EXPECT_EQ(leaver.calls, 1);
}

// The image's source rectangle picks the part drawn: the left (red) or right (blue) half.
TEST_F(PlatformSkinsDui, BackgroundImagesDrawTheirSourceRectangle) {
    const std::wstring image = WriteTwoColourBitmap(L"halves.bmp", 20, 10);
    ASSERT_TRUE(page_->Build(R"xml(<Window><HorizontalLayout>
      <Control name="left" width="20" height="20"/><Control name="right" width="20" height="20"/>
      <Control name="missing" width="20" height="20" bkcolor="#FF00FF00"/></HorizontalLayout></Window>)xml"));
    // The single quotes keep a path with blanks together, and the closing blank parts it from the
    // next attribute.
    const std::wstring file = L"file='" + image + L"' ";
    page_->pm.FindControl(L"left")->SetBkImage((file + L"source='0,0,10,10'").c_str());
    // "dest" counts from the control's own corner. The control starts at x = 20, so the picture
    // covers 25 to 35 across and 5 to 15 down: pixel (30, 10) lies inside and (21, 1) outside.
    page_->pm.FindControl(L"right")->SetBkImage((file + L"source='10,0,20,10' dest='5,5,15,15'").c_str());
    page_->pm.FindControl(L"missing")->SetBkImage(L"file='no such file.png'");
    page_->Layout();

    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    // Made from the screen DC because a new memory DC holds a monochrome bitmap, and one made to
    // match it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 300, 200);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Painting into a DC of the test's own keeps the pixels independent of windows that cover the
    // page on screen.
    page_->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    EXPECT_EQ(GetPixel(memory, 10, 10), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(memory, 30, 10), RGB(0, 0, 255));  // inside dest
    EXPECT_NE(GetPixel(memory, 21, 1), RGB(0, 0, 255));   // outside dest
    EXPECT_EQ(GetPixel(memory, 50, 10), RGB(0, 255, 0));  // a missing file leaves the colour
    // The bitmap must be out of the DC before it can be deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

TEST(PlatformSkinsDuiParse, AttributeTexts) {
    EXPECT_EQ(DuiParseColor(L"#FF102030"), 0xFF102030u);
    EXPECT_EQ(DuiParseColor(L"#102030"), 0xFF102030u);  // six digits: opaque
    EXPECT_EQ(DuiParseColor(L"#00102030"), 0x00102030u);
    const RECT rc = DuiParseRect(L"1,2,3,4");
    // Each side has its own decimal place, 1 + 20 + 300 + 4000, so two swapped sides would change
    // the sum.
    EXPECT_EQ(rc.left + rc.top * 10 + rc.right * 100 + rc.bottom * 1000, 4321);
    EXPECT_TRUE(DuiParseBool(L"true"));
    EXPECT_TRUE(DuiParseBool(L"1"));
    EXPECT_FALSE(DuiParseBool(L"false"));
    EXPECT_FALSE(DuiParseBool(nullptr));

    // Attribute lists as "Default" rules write them: values may hold blanks and quotes.
    CLabelUI label;
    // The word without a value at the end is passed over and does not undo the attributes before
    // it. The single quotes inside the image text are kept, as they belong to the value.
    label.ApplyAttributeList(L" text=\"a b\"  bkimage=\"file='x.png' source='1,2,3,4'\" broken");
    EXPECT_EQ(label.GetText(), L"a b");
    EXPECT_EQ(label.GetBkImage(), L"file='x.png' source='1,2,3,4'");
}

}  // namespace
