// Value types of the window class library: sizes, points, rectangles, a wide string and two
// small containers.
#pragma once

#include "core.h"

#include <cstdarg>
#include <cwchar>
#include <cwctype>
#include <string>
#include <utility>
#include <vector>

namespace WTL {

// Adds constructors, arithmetic and conversions to the Win32 SIZE, POINT and RECT structures
// without adding data members, so objects can go wherever the API takes the plain structure. The
// string keeps its text in a std::wstring and the containers keep their items in a std::vector,
// behind int indexes with -1 for not found. Bad indexes are handled in two ways: editing methods
// such as Delete and RemoveAt ignore or clamp them, while element access goes through at() and
// throws std::out_of_range.
class CPoint;
class CRect;

class CSize : public SIZE {
public:
    CSize() {
        cx = 0;
        cy = 0;
    }
    CSize(int x, int y) {
        cx = x;
        cy = y;
    }
    CSize(SIZE s) {
        cx = s.cx;
        cy = s.cy;
    }
    CSize(POINT p) {
        cx = p.x;
        cy = p.y;
    }
    CSize(DWORD dw) {
        cx = static_cast<short>(LOWORD(dw));
        cy = static_cast<short>(HIWORD(dw));
    }
    bool operator==(SIZE s) const { return cx == s.cx && cy == s.cy; }
    bool operator!=(SIZE s) const { return !(*this == s); }
    void operator+=(SIZE s) {
        cx += s.cx;
        cy += s.cy;
    }
    void operator-=(SIZE s) {
        cx -= s.cx;
        cy -= s.cy;
    }
    void SetSize(int x, int y) {
        cx = x;
        cy = y;
    }
    CSize operator+(SIZE s) const { return CSize(cx + s.cx, cy + s.cy); }
    CSize operator-(SIZE s) const { return CSize(cx - s.cx, cy - s.cy); }
    CSize operator-() const { return CSize(-cx, -cy); }
};

class CPoint : public POINT {
public:
    CPoint() {
        x = 0;
        y = 0;
    }
    CPoint(int ix, int iy) {
        x = ix;
        y = iy;
    }
    CPoint(POINT p) {
        x = p.x;
        y = p.y;
    }
    CPoint(SIZE s) {
        x = s.cx;
        y = s.cy;
    }
    // From a packed lParam (GET_X_LPARAM / GET_Y_LPARAM: signed 16-bit halves).
    explicit CPoint(LPARAM lp) {
        x = static_cast<short>(LOWORD(lp));
        y = static_cast<short>(HIWORD(lp));
    }
    void Offset(int dx, int dy) {
        x += dx;
        y += dy;
    }
    void Offset(POINT p) { Offset(p.x, p.y); }
    void Offset(SIZE s) { Offset(s.cx, s.cy); }
    void SetPoint(int ix, int iy) {
        x = ix;
        y = iy;
    }
    bool operator==(POINT p) const { return x == p.x && y == p.y; }
    bool operator!=(POINT p) const { return !(*this == p); }
    void operator+=(SIZE s) {
        x += s.cx;
        y += s.cy;
    }
    void operator-=(SIZE s) {
        x -= s.cx;
        y -= s.cy;
    }
    void operator+=(POINT p) {
        x += p.x;
        y += p.y;
    }
    void operator-=(POINT p) {
        x -= p.x;
        y -= p.y;
    }
    CPoint operator+(SIZE s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(SIZE s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(POINT p) const { return CPoint(x + p.x, y + p.y); }
    CSize operator-(POINT p) const { return CSize(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};

class CRect : public RECT {
public:
    CRect() { left = top = right = bottom = 0; }
    CRect(int l, int t, int r, int b) {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    CRect(const RECT& rc) { ::CopyRect(this, &rc); }
    CRect(LPCRECT prc) {
        if (prc) ::CopyRect(this, prc);
        else left = top = right = bottom = 0;
    }
    CRect(POINT pt, SIZE sz) {
        left = pt.x;
        top = pt.y;
        right = pt.x + sz.cx;
        bottom = pt.y + sz.cy;
    }
    CRect(POINT tl, POINT br) {
        left = tl.x;
        top = tl.y;
        right = br.x;
        bottom = br.y;
    }

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint& TopLeft() { return *reinterpret_cast<CPoint*>(this); }
    CPoint& BottomRight() { return *(reinterpret_cast<CPoint*>(this) + 1); }
    const CPoint& TopLeft() const { return *reinterpret_cast<const CPoint*>(this); }
    const CPoint& BottomRight() const { return *(reinterpret_cast<const CPoint*>(this) + 1); }
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    operator LPRECT() { return this; }
    operator LPCRECT() const { return this; }

    BOOL IsRectEmpty() const { return ::IsRectEmpty(this); }
    BOOL IsRectNull() const { return left == 0 && right == 0 && top == 0 && bottom == 0; }
    BOOL PtInRect(POINT pt) const { return ::PtInRect(this, pt); }
    void SetRect(int l, int t, int r, int b) { ::SetRect(this, l, t, r, b); }
    void SetRectEmpty() { ::SetRectEmpty(this); }
    void CopyRect(LPCRECT prc) { ::CopyRect(this, prc); }
    BOOL EqualRect(LPCRECT prc) const { return ::EqualRect(this, prc); }
    void InflateRect(int x, int y) { ::InflateRect(this, x, y); }
    void InflateRect(SIZE s) { ::InflateRect(this, s.cx, s.cy); }
    void InflateRect(int l, int t, int r, int b) {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int x, int y) { ::InflateRect(this, -x, -y); }
    void DeflateRect(SIZE s) { ::InflateRect(this, -s.cx, -s.cy); }
    void DeflateRect(int l, int t, int r, int b) {
        left += l;
        top += t;
        right -= r;
        bottom -= b;
    }
    void DeflateRect(LPCRECT prc) { DeflateRect(prc->left, prc->top, prc->right, prc->bottom); }
    void OffsetRect(int x, int y) { ::OffsetRect(this, x, y); }
    void OffsetRect(POINT p) { ::OffsetRect(this, p.x, p.y); }
    void OffsetRect(SIZE s) { ::OffsetRect(this, s.cx, s.cy); }
    void MoveToX(int x) {
        right = Width() + x;
        left = x;
    }
    void MoveToY(int y) {
        bottom = Height() + y;
        top = y;
    }
    void MoveToXY(int x, int y) {
        MoveToX(x);
        MoveToY(y);
    }
    void NormalizeRect() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    BOOL IntersectRect(LPCRECT a, LPCRECT b) { return ::IntersectRect(this, a, b); }
    BOOL UnionRect(LPCRECT a, LPCRECT b) { return ::UnionRect(this, a, b); }
    BOOL SubtractRect(LPCRECT a, LPCRECT b) { return ::SubtractRect(this, a, b); }

    bool operator==(const RECT& rc) const { return ::EqualRect(this, &rc) != FALSE; }
    bool operator!=(const RECT& rc) const { return !(*this == rc); }
    CRect& operator=(const RECT& rc) {
        ::CopyRect(this, &rc);
        return *this;
    }
    void operator+=(POINT p) { OffsetRect(p); }
    void operator-=(POINT p) { OffsetRect(-p.x, -p.y); }
    void operator+=(SIZE s) { OffsetRect(s); }
    void operator-=(SIZE s) { OffsetRect(-s.cx, -s.cy); }
    void operator&=(const RECT& rc) { ::IntersectRect(this, this, &rc); }
    void operator|=(const RECT& rc) { ::UnionRect(this, this, &rc); }
    CRect operator+(POINT p) const {
        CRect r(*this);
        r.OffsetRect(p);
        return r;
    }
    CRect operator-(POINT p) const {
        CRect r(*this);
        r.OffsetRect(-p.x, -p.y);
        return r;
    }
    CRect operator&(const RECT& rc) const {
        CRect r;
        ::IntersectRect(&r, this, &rc);
        return r;
    }
    CRect operator|(const RECT& rc) const {
        CRect r;
        ::UnionRect(&r, this, &rc);
        return r;
    }
};

// A wide string with the usual string-class operations; the text is always terminated.
class CString {
public:
    CString() = default;
    CString(const wchar_t* psz) {
        if (psz) m_s = psz;
    }
    CString(const wchar_t* pch, int nLength) {
        if (pch && nLength > 0) m_s.assign(pch, nLength);
    }
    CString(wchar_t ch, int nRepeat = 1) {
        if (nRepeat > 0) m_s.assign(nRepeat, ch);
    }
    CString(const std::wstring& s) : m_s(s) {}

    int GetLength() const { return static_cast<int>(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    operator const wchar_t*() const { return m_s.c_str(); }
    const wchar_t* GetString() const { return m_s.c_str(); }
    const std::wstring& str() const { return m_s; }
    wchar_t GetAt(int i) const { return m_s.at(static_cast<size_t>(i)); }
    wchar_t operator[](int i) const { return GetAt(i); }
    void SetAt(int i, wchar_t ch) { m_s.at(static_cast<size_t>(i)) = ch; }

    CString& operator=(const wchar_t* psz) {
        if (psz) m_s = psz;
        else m_s.clear();
        return *this;
    }
    CString& operator=(wchar_t ch) {
        m_s.assign(1, ch);
        return *this;
    }
    CString& operator+=(const wchar_t* psz) {
        if (psz) m_s += psz;
        return *this;
    }
    CString& operator+=(const CString& s) {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(wchar_t ch) {
        m_s += ch;
        return *this;
    }
    void Append(const wchar_t* psz) { *this += psz; }
    void Append(const wchar_t* pch, int n) {
        if (pch && n > 0) m_s.append(pch, n);
    }
    void AppendChar(wchar_t ch) { m_s += ch; }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const wchar_t* b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const wchar_t* a, const CString& b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const CString& a, wchar_t ch) {
        CString r(a);
        r += ch;
        return r;
    }
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const wchar_t* b) { return a.Compare(b) == 0; }
    friend bool operator==(const wchar_t* a, const CString& b) { return b.Compare(a) == 0; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }
    friend bool operator<(const CString& a, const CString& b) { return a.m_s < b.m_s; }

    int Compare(const wchar_t* psz) const { return std::wcscmp(m_s.c_str(), psz ? psz : L""); }
    int CompareNoCase(const wchar_t* psz) const { return ::lstrcmpiW(m_s.c_str(), psz ? psz : L""); }

    // printf-style formatting with the Windows conventions (%s takes a wide string); the
    // result grows to whatever length the arguments need.
    void Format(const wchar_t* pszFormat, ...) {
        va_list args;
        va_start(args, pszFormat);
        FormatV(pszFormat, args);
        va_end(args);
    }
    void AppendFormat(const wchar_t* pszFormat, ...) {
        va_list args;
        va_start(args, pszFormat);
        CString part;
        part.FormatV(pszFormat, args);
        va_end(args);
        m_s += part.m_s;
    }
    void FormatV(const wchar_t* pszFormat, va_list args) {
        m_s.clear();
        if (!pszFormat) return;
        std::vector<wchar_t> buffer(256);
        for (;;) {
            va_list copy;
            va_copy(copy, args);
            int n = ::_vsnwprintf(buffer.data(), buffer.size(), pszFormat, copy);
            va_end(copy);
            if (n >= 0 && static_cast<size_t>(n) < buffer.size()) {
                m_s.assign(buffer.data(), static_cast<size_t>(n));
                return;
            }
            if (buffer.size() >= (1u << 24)) return;  // a format that never fits: stay empty
            buffer.resize(buffer.size() * 4);
        }
    }

    int Find(wchar_t ch, int iStart = 0) const {
        if (iStart < 0 || iStart > GetLength()) return -1;
        size_t i = m_s.find(ch, static_cast<size_t>(iStart));
        return i == std::wstring::npos ? -1 : static_cast<int>(i);
    }
    int Find(const wchar_t* psz, int iStart = 0) const {
        if (!psz || iStart < 0 || iStart > GetLength()) return -1;
        size_t i = m_s.find(psz, static_cast<size_t>(iStart));
        return i == std::wstring::npos ? -1 : static_cast<int>(i);
    }
    int ReverseFind(wchar_t ch) const {
        size_t i = m_s.rfind(ch);
        return i == std::wstring::npos ? -1 : static_cast<int>(i);
    }
    CString Left(int n) const { return n <= 0 ? CString() : CString(m_s.substr(0, static_cast<size_t>(n))); }
    CString Right(int n) const {
        if (n <= 0) return CString();
        if (n >= GetLength()) return *this;
        return CString(m_s.substr(m_s.size() - static_cast<size_t>(n)));
    }
    CString Mid(int first) const { return Mid(first, GetLength()); }
    CString Mid(int first, int count) const {
        if (first < 0) first = 0;
        if (first >= GetLength() || count <= 0) return CString();
        return CString(m_s.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
    }
    int Replace(const wchar_t* pszOld, const wchar_t* pszNew) {
        if (!pszOld || !*pszOld) return 0;
        std::wstring from(pszOld), to(pszNew ? pszNew : L"");
        int count = 0;
        for (size_t pos = m_s.find(from); pos != std::wstring::npos; pos = m_s.find(from, pos + to.size())) {
            m_s.replace(pos, from.size(), to);
            ++count;
        }
        return count;
    }
    int Replace(wchar_t chOld, wchar_t chNew) {
        int count = 0;
        for (auto& c : m_s)
            if (c == chOld) {
                c = chNew;
                ++count;
            }
        return count;
    }
    int Delete(int index, int count = 1) {
        if (index >= 0 && index < GetLength() && count > 0)
            m_s.erase(static_cast<size_t>(index), static_cast<size_t>(count));
        return GetLength();
    }
    int Insert(int index, const wchar_t* psz) {
        if (index < 0) index = 0;
        if (index > GetLength()) index = GetLength();
        if (psz) m_s.insert(static_cast<size_t>(index), psz);
        return GetLength();
    }
    CString& MakeUpper() {
        ::CharUpperBuffW(&m_s[0], static_cast<DWORD>(m_s.size()));
        return *this;
    }
    CString& MakeLower() {
        ::CharLowerBuffW(&m_s[0], static_cast<DWORD>(m_s.size()));
        return *this;
    }
    CString& TrimLeft() {
        size_t i = 0;
        while (i < m_s.size() && std::iswspace(m_s[i])) ++i;
        m_s.erase(0, i);
        return *this;
    }
    CString& TrimRight() {
        size_t n = m_s.size();
        while (n > 0 && std::iswspace(m_s[n - 1])) --n;
        m_s.resize(n);
        return *this;
    }
    CString& Trim() { return TrimRight().TrimLeft(); }

    // Direct access to a buffer of at least nMinLength characters (plus the terminator);
    // ReleaseBuffer takes the text's length from the terminator unless told.
    wchar_t* GetBuffer(int nMinLength = 0) {
        if (nMinLength > GetLength()) m_s.resize(static_cast<size_t>(nMinLength));
        return &m_s[0];
    }
    wchar_t* GetBufferSetLength(int nLength) {
        m_s.resize(static_cast<size_t>(nLength < 0 ? 0 : nLength));
        return &m_s[0];
    }
    void ReleaseBuffer(int nNewLength = -1) {
        if (nNewLength < 0) nNewLength = static_cast<int>(std::wcslen(m_s.c_str()));
        if (static_cast<size_t>(nNewLength) <= m_s.size()) m_s.resize(static_cast<size_t>(nNewLength));
    }

    BOOL LoadString(UINT nID, HINSTANCE hInst = nullptr) {
        const wchar_t* p = nullptr;
        int n = ::LoadStringW(hInst ? hInst : ATL::AtlGetResourceInstance(), nID, reinterpret_cast<LPWSTR>(&p), 0);
        if (n <= 0 || !p) {
            m_s.clear();
            return FALSE;
        }
        m_s.assign(p, static_cast<size_t>(n));
        return TRUE;
    }

private:
    std::wstring m_s;
};

}  // namespace WTL

namespace ATL {

// A growable array with the index-based interface of the class library.
template <class T>
class CSimpleArray {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    BOOL Add(const T& t) {
        m_items.push_back(t);
        return TRUE;
    }
    BOOL Remove(const T& t) {
        int i = Find(t);
        return i < 0 ? FALSE : RemoveAt(i);
    }
    BOOL RemoveAt(int i) {
        if (i < 0 || i >= GetSize()) return FALSE;
        m_items.erase(m_items.begin() + i);
        return TRUE;
    }
    void RemoveAll() { m_items.clear(); }
    BOOL SetAtIndex(int i, const T& t) {
        if (i < 0 || i >= GetSize()) return FALSE;
        m_items[static_cast<size_t>(i)] = t;
        return TRUE;
    }
    int Find(const T& t) const {
        for (int i = 0; i < GetSize(); ++i)
            if (m_items[static_cast<size_t>(i)] == t) return i;
        return -1;
    }
    T& operator[](int i) { return m_items.at(static_cast<size_t>(i)); }
    const T& operator[](int i) const { return m_items.at(static_cast<size_t>(i)); }
    T* GetData() { return m_items.empty() ? nullptr : m_items.data(); }

private:
    std::vector<T> m_items;
};

// Key-value pairs kept in insertion order, looked up by a linear search.
template <class TKey, class TVal>
class CSimpleMap {
public:
    int GetSize() const { return static_cast<int>(m_items.size()); }
    BOOL Add(const TKey& k, const TVal& v) {
        m_items.emplace_back(k, v);
        return TRUE;
    }
    BOOL SetAt(const TKey& k, const TVal& v) {
        int i = FindKey(k);
        if (i < 0) return FALSE;
        m_items[static_cast<size_t>(i)].second = v;
        return TRUE;
    }
    BOOL Remove(const TKey& k) {
        int i = FindKey(k);
        return i < 0 ? FALSE : RemoveAt(i);
    }
    BOOL RemoveAt(int i) {
        if (i < 0 || i >= GetSize()) return FALSE;
        m_items.erase(m_items.begin() + i);
        return TRUE;
    }
    void RemoveAll() { m_items.clear(); }
    int FindKey(const TKey& k) const {
        for (int i = 0; i < GetSize(); ++i)
            if (m_items[static_cast<size_t>(i)].first == k) return i;
        return -1;
    }
    TVal Lookup(const TKey& k) const {
        int i = FindKey(k);
        return i < 0 ? TVal() : m_items[static_cast<size_t>(i)].second;
    }
    TKey& GetKeyAt(int i) { return m_items.at(static_cast<size_t>(i)).first; }
    TVal& GetValueAt(int i) { return m_items.at(static_cast<size_t>(i)).second; }

private:
    std::vector<std::pair<TKey, TVal>> m_items;
};

}  // namespace ATL
