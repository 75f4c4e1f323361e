// GDI wrappers. Each comes in two forms: the managed one (CBrush, CPen, CFont, CBitmap, CRgn,
// CDC) deletes its object when it goes away, the handle one (CBrushHandle, ...) never does.
#pragma once

#include "types.h"

namespace WTL {

// Handle wrappers copy freely; managed wrappers own their object and cannot be copied.
template <bool t_bManaged>
class CHandleCopyPolicy {};
template <>
class CHandleCopyPolicy<true> {
public:
    CHandleCopyPolicy() = default;
    CHandleCopyPolicy(const CHandleCopyPolicy&) = delete;
    CHandleCopyPolicy& operator=(const CHandleCopyPolicy&) = delete;
};

template <bool t_bManaged, class THandle>
class CGdiObjectT : private CHandleCopyPolicy<t_bManaged> {
public:
    THandle m_hObject = nullptr;

    CGdiObjectT(THandle h = nullptr) : m_hObject(h) {}
    ~CGdiObjectT() {
        if (t_bManaged && m_hObject != nullptr) ::DeleteObject(m_hObject);
    }

    CGdiObjectT& operator=(THandle h) {
        Attach(h);
        return *this;
    }
    void Attach(THandle h) {
        if (t_bManaged && m_hObject != nullptr && m_hObject != h) ::DeleteObject(m_hObject);
        m_hObject = h;
    }
    THandle Detach() {
        THandle h = m_hObject;
        m_hObject = nullptr;
        return h;
    }
    operator THandle() const { return m_hObject; }
    bool IsNull() const { return m_hObject == nullptr; }
    BOOL DeleteObject() {
        if (m_hObject == nullptr) return FALSE;
        BOOL ok = ::DeleteObject(m_hObject);
        if (ok) m_hObject = nullptr;
        return ok;
    }
};

template <bool t_bManaged>
class CBrushT : public CGdiObjectT<t_bManaged, HBRUSH> {
public:
    using CGdiObjectT<t_bManaged, HBRUSH>::CGdiObjectT;
    using CGdiObjectT<t_bManaged, HBRUSH>::operator=;
    HBRUSH CreateSolidBrush(COLORREF crColor) {
        this->Attach(::CreateSolidBrush(crColor));
        return this->m_hObject;
    }
    HBRUSH CreateHatchBrush(int nIndex, COLORREF crColor) {
        this->Attach(::CreateHatchBrush(nIndex, crColor));
        return this->m_hObject;
    }
    HBRUSH CreatePatternBrush(HBITMAP hBitmap) {
        this->Attach(::CreatePatternBrush(hBitmap));
        return this->m_hObject;
    }
    HBRUSH CreateSysColorBrush(int nIndex) {
        this->Attach(::GetSysColorBrush(nIndex));
        return this->m_hObject;
    }
    int GetLogBrush(LOGBRUSH* pLogBrush) const { return ::GetObjectW(this->m_hObject, sizeof(LOGBRUSH), pLogBrush); }
};
typedef CBrushT<false> CBrushHandle;
typedef CBrushT<true> CBrush;

template <bool t_bManaged>
class CPenT : public CGdiObjectT<t_bManaged, HPEN> {
public:
    using CGdiObjectT<t_bManaged, HPEN>::CGdiObjectT;
    using CGdiObjectT<t_bManaged, HPEN>::operator=;
    HPEN CreatePen(int nPenStyle, int nWidth, COLORREF crColor) {
        this->Attach(::CreatePen(nPenStyle, nWidth, crColor));
        return this->m_hObject;
    }
    HPEN CreatePenIndirect(LPLOGPEN lpLogPen) {
        this->Attach(::CreatePenIndirect(lpLogPen));
        return this->m_hObject;
    }
    int GetLogPen(LOGPEN* pLogPen) const { return ::GetObjectW(this->m_hObject, sizeof(LOGPEN), pLogPen); }
};
typedef CPenT<false> CPenHandle;
typedef CPenT<true> CPen;

template <bool t_bManaged>
class CFontT : public CGdiObjectT<t_bManaged, HFONT> {
public:
    using CGdiObjectT<t_bManaged, HFONT>::CGdiObjectT;
    using CGdiObjectT<t_bManaged, HFONT>::operator=;
    HFONT CreateFontIndirect(const LOGFONTW* lpLogFont) {
        this->Attach(::CreateFontIndirectW(lpLogFont));
        return this->m_hObject;
    }
    HFONT CreateFont(int nHeight, int nWidth, int nEscapement, int nOrientation, int nWeight, BYTE bItalic,
                     BYTE bUnderline, BYTE cStrikeOut, BYTE nCharSet, BYTE nOutPrecision, BYTE nClipPrecision,
                     BYTE nQuality, BYTE nPitchAndFamily, LPCWSTR lpszFacename) {
        this->Attach(::CreateFontW(nHeight, nWidth, nEscapement, nOrientation, nWeight, bItalic, bUnderline, cStrikeOut,
                                   nCharSet, nOutPrecision, nClipPrecision, nQuality, nPitchAndFamily, lpszFacename));
        return this->m_hObject;
    }
    // A font of the given height in points (tenths of a point with bTenths) on the screen.
    HFONT CreatePointFont(int nPointSize, LPCWSTR lpszFaceName, HDC hDC = nullptr, bool bBold = false,
                          bool bItalic = false) {
        LOGFONTW lf = {};
        HDC dc = hDC != nullptr ? hDC : ::GetDC(nullptr);
        lf.lfHeight = -::MulDiv(nPointSize, ::GetDeviceCaps(dc, LOGPIXELSY), 720);
        if (hDC == nullptr) ::ReleaseDC(nullptr, dc);
        lf.lfWeight = bBold ? FW_BOLD : FW_NORMAL;
        lf.lfItalic = bItalic ? 1 : 0;
        lf.lfCharSet = DEFAULT_CHARSET;
        if (lpszFaceName != nullptr) ::lstrcpynW(lf.lfFaceName, lpszFaceName, LF_FACESIZE);
        return CreateFontIndirect(&lf);
    }
    int GetLogFont(LOGFONTW* pLogFont) const { return ::GetObjectW(this->m_hObject, sizeof(LOGFONTW), pLogFont); }
    BOOL GetLogFont(LOGFONTW& logFont) const { return GetLogFont(&logFont) == sizeof(LOGFONTW); }
};
typedef CFontT<false> CFontHandle;
typedef CFontT<true> CFont;

template <bool t_bManaged>
class CBitmapT : public CGdiObjectT<t_bManaged, HBITMAP> {
public:
    using CGdiObjectT<t_bManaged, HBITMAP>::CGdiObjectT;
    using CGdiObjectT<t_bManaged, HBITMAP>::operator=;
    HBITMAP LoadBitmap(ATL::_U_STRINGorID bitmap) {
        this->Attach(static_cast<HBITMAP>(
            ::LoadImageW(ATL::AtlGetResourceInstance(), bitmap.m_lpstr, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
        return this->m_hObject;
    }
    HBITMAP CreateCompatibleBitmap(HDC hDC, int nWidth, int nHeight) {
        this->Attach(::CreateCompatibleBitmap(hDC, nWidth, nHeight));
        return this->m_hObject;
    }
    HBITMAP CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitsPerPixel, const void* lpBits) {
        this->Attach(::CreateBitmap(nWidth, nHeight, nPlanes, nBitsPerPixel, lpBits));
        return this->m_hObject;
    }
    HBITMAP CreateDIBSection(HDC hDC, const BITMAPINFO* lpbmi, UINT uColorUse, VOID** ppvBits,
                             HANDLE hSection = nullptr, DWORD dwOffset = 0) {
        this->Attach(::CreateDIBSection(hDC, lpbmi, uColorUse, ppvBits, hSection, dwOffset));
        return this->m_hObject;
    }
    int GetBitmap(BITMAP* pBitMap) const { return ::GetObjectW(this->m_hObject, sizeof(BITMAP), pBitMap); }
    BOOL GetSize(SIZE& size) const {
        BITMAP bm = {};
        if (!GetBitmap(&bm)) return FALSE;
        size.cx = bm.bmWidth;
        size.cy = bm.bmHeight;
        return TRUE;
    }
};
typedef CBitmapT<false> CBitmapHandle;
typedef CBitmapT<true> CBitmap;

template <bool t_bManaged>
class CRgnT : public CGdiObjectT<t_bManaged, HRGN> {
public:
    using CGdiObjectT<t_bManaged, HRGN>::CGdiObjectT;
    using CGdiObjectT<t_bManaged, HRGN>::operator=;
    HRGN CreateRectRgn(int x1, int y1, int x2, int y2) {
        this->Attach(::CreateRectRgn(x1, y1, x2, y2));
        return this->m_hObject;
    }
    HRGN CreateRectRgnIndirect(LPCRECT lpRect) {
        this->Attach(::CreateRectRgnIndirect(lpRect));
        return this->m_hObject;
    }
    HRGN CreateRoundRectRgn(int x1, int y1, int x2, int y2, int x3, int y3) {
        this->Attach(::CreateRoundRectRgn(x1, y1, x2, y2, x3, y3));
        return this->m_hObject;
    }
    HRGN CreateEllipticRgn(int x1, int y1, int x2, int y2) {
        this->Attach(::CreateEllipticRgn(x1, y1, x2, y2));
        return this->m_hObject;
    }
    HRGN CreatePolygonRgn(const POINT* lpPoints, int nCount, int nMode) {
        this->Attach(::CreatePolygonRgn(lpPoints, nCount, nMode));
        return this->m_hObject;
    }
    int CombineRgn(HRGN hRgnSrc1, HRGN hRgnSrc2, int nCombineMode) {
        return ::CombineRgn(this->m_hObject, hRgnSrc1, hRgnSrc2, nCombineMode);
    }
    BOOL SetRectRgn(int x1, int y1, int x2, int y2) { return ::SetRectRgn(this->m_hObject, x1, y1, x2, y2); }
    BOOL PtInRegion(int x, int y) const { return ::PtInRegion(this->m_hObject, x, y); }
    int GetRgnBox(LPRECT lpRect) const { return ::GetRgnBox(this->m_hObject, lpRect); }
    int OffsetRgn(int x, int y) { return ::OffsetRgn(this->m_hObject, x, y); }
};
typedef CRgnT<false> CRgnHandle;
typedef CRgnT<true> CRgn;

// Device context. The managed form deletes a DC it created (CreateCompatibleDC).
template <bool t_bManaged>
class CDCT : private CHandleCopyPolicy<t_bManaged> {
public:
    HDC m_hDC = nullptr;

    CDCT(HDC hDC = nullptr) : m_hDC(hDC) {}
    ~CDCT() {
        if (t_bManaged && m_hDC != nullptr) ::DeleteDC(m_hDC);
    }
    CDCT& operator=(HDC hDC) {
        Attach(hDC);
        return *this;
    }
    void Attach(HDC hDC) {
        if (t_bManaged && m_hDC != nullptr && m_hDC != hDC) ::DeleteDC(m_hDC);
        m_hDC = hDC;
    }
    HDC Detach() {
        HDC h = m_hDC;
        m_hDC = nullptr;
        return h;
    }
    operator HDC() const { return m_hDC; }
    bool IsNull() const { return m_hDC == nullptr; }

    HDC CreateCompatibleDC(HDC hDC = nullptr) {
        Attach(::CreateCompatibleDC(hDC));
        return m_hDC;
    }
    BOOL DeleteDC() {
        if (m_hDC == nullptr) return FALSE;
        BOOL ok = ::DeleteDC(m_hDC);
        if (ok) m_hDC = nullptr;
        return ok;
    }
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int nSavedDC) { return ::RestoreDC(m_hDC, nSavedDC); }

    // Selection
    HGDIOBJ SelectObject(HGDIOBJ h) { return ::SelectObject(m_hDC, h); }
    HPEN SelectPen(HPEN h) { return static_cast<HPEN>(::SelectObject(m_hDC, h)); }
    HBRUSH SelectBrush(HBRUSH h) { return static_cast<HBRUSH>(::SelectObject(m_hDC, h)); }
    HFONT SelectFont(HFONT h) { return static_cast<HFONT>(::SelectObject(m_hDC, h)); }
    HBITMAP SelectBitmap(HBITMAP h) { return static_cast<HBITMAP>(::SelectObject(m_hDC, h)); }
    int SelectClipRgn(HRGN hRgn) { return ::SelectClipRgn(m_hDC, hRgn); }
    int SelectClipRgn(HRGN hRgn, int nMode) { return ::ExtSelectClipRgn(m_hDC, hRgn, nMode); }
    HGDIOBJ SelectStockObject(int nIndex) { return ::SelectObject(m_hDC, ::GetStockObject(nIndex)); }
    HFONT GetCurrentFont() const { return static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)); }
    HBITMAP GetCurrentBitmap() const { return static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)); }

    // Attributes
    COLORREF SetTextColor(COLORREF cr) { return ::SetTextColor(m_hDC, cr); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    COLORREF SetBkColor(COLORREF cr) { return ::SetBkColor(m_hDC, cr); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    int SetBkMode(int nBkMode) { return ::SetBkMode(m_hDC, nBkMode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    int SetStretchBltMode(int nMode) { return ::SetStretchBltMode(m_hDC, nMode); }
    int SetROP2(int nDrawMode) { return ::SetROP2(m_hDC, nDrawMode); }
    int SetMapMode(int nMapMode) { return ::SetMapMode(m_hDC, nMapMode); }
    BOOL SetViewportOrg(int x, int y, LPPOINT lpPoint = nullptr) { return ::SetViewportOrgEx(m_hDC, x, y, lpPoint); }
    BOOL SetWindowOrg(int x, int y, LPPOINT lpPoint = nullptr) { return ::SetWindowOrgEx(m_hDC, x, y, lpPoint); }
    BOOL OffsetViewportOrg(int x, int y, LPPOINT lpPoint = nullptr) {
        return ::OffsetViewportOrgEx(m_hDC, x, y, lpPoint);
    }
    BOOL SetBrushOrg(int x, int y, LPPOINT lpPoint = nullptr) { return ::SetBrushOrgEx(m_hDC, x, y, lpPoint); }
    int GetDeviceCaps(int nIndex) const { return ::GetDeviceCaps(m_hDC, nIndex); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    COLORREF SetPixel(int x, int y, COLORREF cr) { return ::SetPixel(m_hDC, x, y, cr); }

    // Clipping
    int GetClipBox(LPRECT lpRect) const { return ::GetClipBox(m_hDC, lpRect); }
    int IntersectClipRect(int x1, int y1, int x2, int y2) { return ::IntersectClipRect(m_hDC, x1, y1, x2, y2); }
    int IntersectClipRect(LPCRECT lpRect) {
        return ::IntersectClipRect(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }
    int ExcludeClipRect(int x1, int y1, int x2, int y2) { return ::ExcludeClipRect(m_hDC, x1, y1, x2, y2); }
    int ExcludeClipRect(LPCRECT lpRect) {
        return ::ExcludeClipRect(m_hDC, lpRect->left, lpRect->top, lpRect->right, lpRect->bottom);
    }

    // Lines and shapes
    BOOL MoveTo(int x, int y, LPPOINT lpPoint = nullptr) { return ::MoveToEx(m_hDC, x, y, lpPoint); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL Polyline(const POINT* lpPoints, int nCount) { return ::Polyline(m_hDC, lpPoints, nCount); }
    BOOL Polygon(const POINT* lpPoints, int nCount) { return ::Polygon(m_hDC, lpPoints, nCount); }
    BOOL Rectangle(int x1, int y1, int x2, int y2) { return ::Rectangle(m_hDC, x1, y1, x2, y2); }
    BOOL Rectangle(LPCRECT r) { return ::Rectangle(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
        return ::RoundRect(m_hDC, x1, y1, x2, y2, x3, y3);
    }
    BOOL Ellipse(int x1, int y1, int x2, int y2) { return ::Ellipse(m_hDC, x1, y1, x2, y2); }
    BOOL Ellipse(LPCRECT r) { return ::Ellipse(m_hDC, r->left, r->top, r->right, r->bottom); }
    BOOL Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
        return ::Pie(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
    }
    BOOL Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
        return ::Arc(m_hDC, x1, y1, x2, y2, x3, y3, x4, y4);
    }
    int FillRect(LPCRECT lpRect, HBRUSH hBrush) { return ::FillRect(m_hDC, lpRect, hBrush); }
    int FillRect(LPCRECT lpRect, int nColorIndex) { return ::FillRect(m_hDC, lpRect, ::GetSysColorBrush(nColorIndex)); }
    int FrameRect(LPCRECT lpRect, HBRUSH hBrush) { return ::FrameRect(m_hDC, lpRect, hBrush); }
    BOOL InvertRect(LPCRECT lpRect) { return ::InvertRect(m_hDC, lpRect); }
    BOOL FillRgn(HRGN hRgn, HBRUSH hBrush) { return ::FillRgn(m_hDC, hRgn, hBrush); }
    BOOL FrameRgn(HRGN hRgn, HBRUSH hBrush, int nWidth, int nHeight) {
        return ::FrameRgn(m_hDC, hRgn, hBrush, nWidth, nHeight);
    }
    // A solid rectangle in one colour (through the background colour, which it changes).
    void FillSolidRect(LPCRECT lpRect, COLORREF clr) {
        COLORREF old = ::SetBkColor(m_hDC, clr);
        ::ExtTextOutW(m_hDC, 0, 0, ETO_OPAQUE, lpRect, nullptr, 0, nullptr);
        ::SetBkColor(m_hDC, old);
    }
    void FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
        RECT rc = {x, y, x + cx, y + cy};
        FillSolidRect(&rc, clr);
    }
    BOOL DrawEdge(LPRECT lpRect, UINT nEdge, UINT nFlags) { return ::DrawEdge(m_hDC, lpRect, nEdge, nFlags); }
    BOOL DrawFocusRect(LPCRECT lpRect) { return ::DrawFocusRect(m_hDC, lpRect); }
    BOOL DrawFrameControl(LPRECT lpRect, UINT nType, UINT nState) {
        return ::DrawFrameControl(m_hDC, lpRect, nType, nState);
    }
    BOOL DrawIcon(int x, int y, HICON hIcon) { return ::DrawIcon(m_hDC, x, y, hIcon); }
    BOOL DrawIconEx(int x, int y, HICON hIcon, int cx, int cy, UINT uStepIfAniCur = 0, HBRUSH hbrFlicker = nullptr,
                    UINT uFlags = DI_NORMAL) {
        return ::DrawIconEx(m_hDC, x, y, hIcon, cx, cy, uStepIfAniCur, hbrFlicker, uFlags);
    }
    BOOL GradientFill(PTRIVERTEX pVertices, DWORD nVertices, void* pMeshElements, DWORD nMeshElements, DWORD dwMode) {
        return ::GdiGradientFill(m_hDC, pVertices, nVertices, pMeshElements, nMeshElements, dwMode);
    }
    // A two-colour gradient over the rectangle, vertical (top to bottom) or horizontal.
    BOOL GradientFillRect(const RECT& rect, COLORREF clr1, COLORREF clr2, bool bVertical) {
        TRIVERTEX v[2] = {};
        v[0].x = rect.left;
        v[0].y = rect.top;
        v[0].Red = static_cast<COLOR16>(GetRValue(clr1) << 8);
        v[0].Green = static_cast<COLOR16>(GetGValue(clr1) << 8);
        v[0].Blue = static_cast<COLOR16>(GetBValue(clr1) << 8);
        v[1].x = rect.right;
        v[1].y = rect.bottom;
        v[1].Red = static_cast<COLOR16>(GetRValue(clr2) << 8);
        v[1].Green = static_cast<COLOR16>(GetGValue(clr2) << 8);
        v[1].Blue = static_cast<COLOR16>(GetBValue(clr2) << 8);
        GRADIENT_RECT r = {0, 1};
        return ::GdiGradientFill(m_hDC, v, 2, &r, 1, bVertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
    }

    // Bitmaps
    BOOL BitBlt(int x, int y, int nWidth, int nHeight, HDC hSrcDC, int xSrc, int ySrc, DWORD dwRop) {
        return ::BitBlt(m_hDC, x, y, nWidth, nHeight, hSrcDC, xSrc, ySrc, dwRop);
    }
    BOOL StretchBlt(int x, int y, int nWidth, int nHeight, HDC hSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, DWORD dwRop) {
        return ::StretchBlt(m_hDC, x, y, nWidth, nHeight, hSrcDC, xSrc, ySrc, nSrcWidth, nSrcHeight, dwRop);
    }
    BOOL TransparentBlt(int x, int y, int nWidth, int nHeight, HDC hSrcDC, int xSrc, int ySrc, int nSrcWidth,
                        int nSrcHeight, UINT crTransparent) {
        return ::GdiTransparentBlt(m_hDC, x, y, nWidth, nHeight, hSrcDC, xSrc, ySrc, nSrcWidth, nSrcHeight,
                                   crTransparent);
    }
    BOOL AlphaBlend(int x, int y, int nWidth, int nHeight, HDC hSrcDC, int xSrc, int ySrc, int nSrcWidth,
                    int nSrcHeight, BLENDFUNCTION bf) {
        return ::GdiAlphaBlend(m_hDC, x, y, nWidth, nHeight, hSrcDC, xSrc, ySrc, nSrcWidth, nSrcHeight, bf);
    }
    BOOL PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
        return ::PatBlt(m_hDC, x, y, nWidth, nHeight, dwRop);
    }

    // Text
    BOOL TextOut(int x, int y, LPCWSTR lpszString, int nCount = -1) {
        if (nCount == -1) nCount = ::lstrlenW(lpszString);
        return ::TextOutW(m_hDC, x, y, lpszString, nCount);
    }
    BOOL ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCWSTR lpszString,
                    UINT nCount = static_cast<UINT>(-1), const INT* lpDxWidths = nullptr) {
        if (nCount == static_cast<UINT>(-1)) nCount = static_cast<UINT>(::lstrlenW(lpszString));
        return ::ExtTextOutW(m_hDC, x, y, nOptions, lpRect, lpszString, nCount, lpDxWidths);
    }
    int DrawText(LPCWSTR lpstrText, int cchText, LPRECT lpRect, UINT uFormat) {
        return ::DrawTextW(m_hDC, lpstrText, cchText, lpRect, uFormat);
    }
    int DrawTextEx(LPWSTR lpstrText, int cchText, LPRECT lpRect, UINT uFormat, LPDRAWTEXTPARAMS lpDTParams = nullptr) {
        return ::DrawTextExW(m_hDC, lpstrText, cchText, lpRect, uFormat, lpDTParams);
    }
    BOOL GetTextExtent(LPCWSTR lpszString, int nCount, LPSIZE lpSize) const {
        if (nCount == -1) nCount = ::lstrlenW(lpszString);
        return ::GetTextExtentPoint32W(m_hDC, lpszString, nCount, lpSize);
    }
    BOOL GetTextMetrics(LPTEXTMETRICW lpMetrics) const { return ::GetTextMetricsW(m_hDC, lpMetrics); }
    UINT SetTextAlign(UINT nFlags) { return ::SetTextAlign(m_hDC, nFlags); }
};
typedef CDCT<false> CDCHandle;
typedef CDCT<true> CDC;

// The DC of a WM_PAINT: BeginPaint on construction, EndPaint on destruction.
class CPaintDC : public CDCT<false> {
public:
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;
    HWND m_hWnd;
    PAINTSTRUCT m_ps;

    explicit CPaintDC(HWND hWnd) : m_hWnd(hWnd), m_ps() { m_hDC = ::BeginPaint(hWnd, &m_ps); }
    ~CPaintDC() {
        ::EndPaint(m_hWnd, &m_ps);
        Detach();
    }
};

class CClientDC : public CDCT<false> {
public:
    CClientDC(const CClientDC&) = delete;
    CClientDC& operator=(const CClientDC&) = delete;
    HWND m_hWnd;
    explicit CClientDC(HWND hWnd) : m_hWnd(hWnd) { m_hDC = ::GetDC(hWnd); }
    ~CClientDC() {
        ::ReleaseDC(m_hWnd, m_hDC);
        Detach();
    }
};

class CWindowDC : public CDCT<false> {
public:
    CWindowDC(const CWindowDC&) = delete;
    CWindowDC& operator=(const CWindowDC&) = delete;
    HWND m_hWnd;
    explicit CWindowDC(HWND hWnd) : m_hWnd(hWnd) { m_hDC = ::GetWindowDC(hWnd); }
    ~CWindowDC() {
        ::ReleaseDC(m_hWnd, m_hDC);
        Detach();
    }
};

// An off-screen copy of an area of a DC: drawing goes to a compatible bitmap, which is copied
// to the original DC at the same place when the object goes away. The memory DC uses the same
// coordinates as the original for the area.
class CMemoryDC : public CDCT<true> {
public:
    HDC m_hDCOriginal;
    RECT m_rcPaint;
    CBitmap m_bmp;
    HBITMAP m_hBmpOld = nullptr;

    CMemoryDC(HDC hDC, const RECT& rcPaint) : m_hDCOriginal(hDC), m_rcPaint(rcPaint) {
        CreateCompatibleDC(hDC);
        int cx = rcPaint.right - rcPaint.left, cy = rcPaint.bottom - rcPaint.top;
        if (cx < 1) cx = 1;
        if (cy < 1) cy = 1;
        m_bmp.CreateCompatibleBitmap(hDC, cx, cy);
        if (m_hDC != nullptr && !m_bmp.IsNull()) {
            m_hBmpOld = SelectBitmap(m_bmp);
            ::SetViewportOrgEx(m_hDC, -rcPaint.left, -rcPaint.top, nullptr);
        }
    }
    ~CMemoryDC() {
        if (m_hDC != nullptr && !m_bmp.IsNull()) {
            ::BitBlt(m_hDCOriginal, m_rcPaint.left, m_rcPaint.top, m_rcPaint.right - m_rcPaint.left,
                     m_rcPaint.bottom - m_rcPaint.top, m_hDC, m_rcPaint.left, m_rcPaint.top, SRCCOPY);
            SelectBitmap(m_hBmpOld);
        }
    }
};

}  // namespace WTL
