// Value types, GDI wrappers and double-buffered painting.
#include <gtest/gtest.h>

#include "test_support.h"

#include <string>

namespace {

TEST(PlatformAtlWtlGdi, RectangleArithmetic) {
    struct Case {
        const char* what;
        CRect got;
        CRect want;
    };
    CRect base(10, 20, 110, 70);
    CRect inflated = base;
    inflated.InflateRect(5, 2);
    CRect deflated = base;
    deflated.DeflateRect(1, 2, 3, 4);
    CRect moved = base;
    moved.MoveToXY(0, 0);
    CRect normalised(50, 60, 10, 20);
    normalised.NormalizeRect();
    Case cases[] = {
        {"inflate", inflated, CRect(5, 18, 115, 72)},
        {"deflate per side", deflated, CRect(11, 22, 107, 66)},
        {"move keeps size", moved, CRect(0, 0, 100, 50)},
        {"normalise", normalised, CRect(10, 20, 50, 60)},
        {"intersection", base & CRect(100, 0, 200, 30), CRect(100, 20, 110, 30)},
        {"union", base | CRect(0, 0, 5, 5), CRect(0, 0, 110, 70)},
        {"offset", base + CPoint(1, 1), CRect(11, 21, 111, 71)},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
    EXPECT_EQ(base.Width(), 100);
    EXPECT_EQ(base.Height(), 50);
    EXPECT_EQ(base.CenterPoint(), CPoint(60, 45));
    EXPECT_TRUE(base.PtInRect(CPoint(10, 20)));
    EXPECT_FALSE(base.PtInRect(CPoint(110, 20)));  // right and bottom edges are outside
    EXPECT_TRUE((base & CRect(200, 200, 300, 300)).IsRectEmpty());
    EXPECT_EQ(CPoint(MAKELPARAM(-5, 7)), CPoint(-5, 7));
}

TEST(PlatformAtlWtlGdi, StringOperations) {
    CString s;
    s.Format(L"%s=%d", L"进程", 42);
    EXPECT_STREQ(s, L"进程=42");
    CString longText;
    longText.Format(L"%s%s", std::wstring(300, L'a').c_str(), std::wstring(300, L'b').c_str());
    EXPECT_EQ(longText.GetLength(), 600);  // grows past any first buffer
    EXPECT_EQ(s.Find(L'='), 2);
    EXPECT_EQ(s.Find(L"42"), 3);
    EXPECT_EQ(s.Find(L'x'), -1);
    EXPECT_EQ(s.Find(L'=', 99), -1);  // start beyond the end
    EXPECT_STREQ(s.Left(2), L"进程");
    EXPECT_STREQ(s.Right(2), L"42");
    EXPECT_STREQ(s.Mid(3), L"42");
    EXPECT_STREQ(s.Mid(10, 2), L"");
    EXPECT_STREQ(s.Right(50), L"进程=42");
    CString r(L"a.b.c");
    EXPECT_EQ(r.Replace(L".", L"::"), 2);
    EXPECT_STREQ(r, L"a::b::c");
    EXPECT_EQ(r.Replace(L"", L"x"), 0);
    CString t(L"  Mixed Case \t");
    t.Trim().MakeUpper();
    EXPECT_STREQ(t, L"MIXED CASE");
    EXPECT_EQ(t.CompareNoCase(L"mixed case"), 0);
    wchar_t* buf = t.GetBuffer(32);
    lstrcpyW(buf, L"short");
    t.ReleaseBuffer();
    EXPECT_EQ(t.GetLength(), 5);
    EXPECT_TRUE(CString(static_cast<const wchar_t*>(nullptr)).IsEmpty());
}

TEST(PlatformAtlWtlGdi, MemoryDcCopiesItsAreaBackToTheSamePlace) {
    CDC screen;
    HDC sdc = ::GetDC(nullptr);
    CDC target;
    target.CreateCompatibleDC(sdc);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(sdc, 100, 100);
    ::ReleaseDC(nullptr, sdc);
    HBITMAP old = target.SelectBitmap(bmp);
    target.FillSolidRect(0, 0, 100, 100, RGB(0, 0, 0));
    {
        CMemoryDC mem(target, CRect(40, 40, 60, 60));
        mem.FillSolidRect(0, 0, 100, 100, RGB(255, 0, 0));  // drawn in the target's coordinates
    }
    EXPECT_EQ(target.GetPixel(50, 50), RGB(255, 0, 0));
    EXPECT_EQ(target.GetPixel(39, 50), RGB(0, 0, 0));  // only the area was copied
    EXPECT_EQ(target.GetPixel(60, 60), RGB(0, 0, 0));
    target.SelectBitmap(old);
}

class CPaintedWindow : public CWindowImpl<CPaintedWindow>, public CDoubleBufferImpl<CPaintedWindow> {
public:
    int paints = 0;
    BEGIN_MSG_MAP(CPaintedWindow)
        CHAIN_MSG_MAP(CDoubleBufferImpl<CPaintedWindow>)
    END_MSG_MAP()
    void DoPaint(CDCHandle dc) {
        ++paints;
        CRect rc;
        GetClientRect(&rc);
        dc.FillSolidRect(&rc, RGB(0, 128, 255));
        dc.FillSolidRect(0, 0, 10, 10, RGB(255, 255, 0));
    }
};

TEST(PlatformAtlWtlGdi, DoubleBufferedWindowPaintsThroughDoPaintAndNeverErases) {
    CPaintedWindow w;
    ASSERT_NE(w.Create(nullptr, CRect(100, 100, 220, 180), L"painted", WS_POPUP | WS_VISIBLE), nullptr);
    EXPECT_EQ(w.SendMessage(WM_ERASEBKGND, 0, 0), 1);
    HDC sdc = ::GetDC(nullptr);
    CDC mem;
    mem.CreateCompatibleDC(sdc);
    CBitmap bmp;
    bmp.CreateCompatibleBitmap(sdc, 120, 80);
    ::ReleaseDC(nullptr, sdc);
    HBITMAP old = mem.SelectBitmap(bmp);
    w.SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(mem.m_hDC), PRF_CLIENT);
    EXPECT_EQ(mem.GetPixel(5, 5), RGB(255, 255, 0));
    EXPECT_EQ(mem.GetPixel(60, 40), RGB(0, 128, 255));
    mem.SelectBitmap(old);
    w.Invalidate();
    w.UpdateWindow();
    EXPECT_GE(w.paints, 2);
    w.DestroyWindow();
}

TEST(PlatformAtlWtlGdi, ManagedWrappersFreeWhatTheyHoldAndHandlesDoNot) {
    HBRUSH raw;
    {
        CBrush brush;
        raw = brush.CreateSolidBrush(RGB(1, 2, 3));
        ASSERT_NE(raw, nullptr);
        EXPECT_EQ(::GetObjectType(raw), static_cast<DWORD>(OBJ_BRUSH));
    }
    EXPECT_EQ(::GetObjectType(raw), 0u);  // deleted with the wrapper
    HPEN pen = ::CreatePen(PS_SOLID, 1, 0);
    { CPenHandle handle(pen); }
    EXPECT_EQ(::GetObjectType(pen), static_cast<DWORD>(OBJ_PEN));
    ::DeleteObject(pen);

    HMENU menu;
    {
        CMenu m;
        ASSERT_TRUE(m.CreatePopupMenu());
        m.AppendMenu(MF_STRING, 1018, L"锁定");
        menu = m;
        EXPECT_EQ(m.GetMenuItemCount(), 1);
    }
    EXPECT_FALSE(::IsMenu(menu));

    CImageList list;
    ASSERT_TRUE(list.Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4));
    int cx = 0, cy = 0;
    list.GetIconSize(cx, cy);
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(list.GetImageCount(), 0);
    HIMAGELIST h = list;
    { CImageList copy(list); }  // a handle copy leaves the list alone
    EXPECT_EQ(::ImageList_GetImageCount(h), 0);
    EXPECT_TRUE(list.Destroy());
}

TEST(PlatformAtlWtlGdi, ToolTipAddsAWindowTool) {
    HWND owner = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    HWND child =
        ::CreateWindowExW(0, L"BUTTON", L"b", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, owner, nullptr, nullptr, nullptr);
    CToolTipCtrl tip;
    ASSERT_NE(tip.Create(owner), nullptr);
    EXPECT_TRUE(tip.AddTool(child, L"选择需要上传的文件"));
    EXPECT_EQ(tip.GetToolCount(), 1);
    tip.Activate(TRUE);
    tip.DelTool(child);
    EXPECT_EQ(tip.GetToolCount(), 0);
    tip.DestroyWindow();
    ::DestroyWindow(owner);
}

}  // namespace
