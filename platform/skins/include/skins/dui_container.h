// Controls that hold controls: the plain container (every child over its whole inset area),
// the vertical and horizontal layouts (children stacked, fixed sizes kept, the rest shared)
// and the tab layout (one child shown at a time).
#pragma once

#include "dui_control.h"

#include <vector>

class DUI_API IContainerUI {
public:
    virtual CControlUI* GetItemAt(int index) const = 0;
    virtual int GetItemIndex(CControlUI* control) const = 0;
    virtual int GetCount() const = 0;
    virtual bool Add(CControlUI* control) = 0;
    virtual bool AddAt(CControlUI* control, int index) = 0;
    virtual bool Remove(CControlUI* control) = 0;
    virtual void RemoveAll() = 0;

protected:
    ~IContainerUI() = default;
};

// A container owns its children and deletes them with itself.
class DUI_API CContainerUI : public CControlUI, public IContainerUI {
public:
    CContainerUI() = default;
    ~CContainerUI() override;
    CContainerUI(const CContainerUI&) = delete;
    CContainerUI& operator=(const CContainerUI&) = delete;

    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR name) override;

    CControlUI* GetItemAt(int index) const override;
    int GetItemIndex(CControlUI* control) const override;
    int GetCount() const override { return static_cast<int>(m_items.size()); }
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    void RemoveAll() override;

    const RECT& GetInset() const { return m_inset; }
    int GetChildPadding() const { return m_childPadding; }

    void SetManager(CPaintManagerUI* manager, CControlUI* parent) override;
    void SetPos(RECT rc) override;
    void SetAttribute(LPCWSTR name, LPCWSTR value) override;
    void DoPaint(HDC dc, const RECT& paint) override;
    CControlUI* FindControlByName(LPCWSTR name) override;
    CControlUI* FindControlAt(POINT pt) override;

protected:
    RECT InsetRect(RECT rc) const;
    // Places a floating child at its fixed rectangle inside `area`.
    static void PlaceFloat(CControlUI* child, const RECT& area);

    std::vector<CControlUI*> m_items;
    RECT m_inset = {0, 0, 0, 0};
    int m_childPadding = 0;
};

class DUI_API CVerticalLayoutUI : public CContainerUI {
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR name) override;
    void SetPos(RECT rc) override;
};

class DUI_API CHorizontalLayoutUI : public CContainerUI {
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR name) override;
    void SetPos(RECT rc) override;
};

class DUI_API CTabLayoutUI : public CContainerUI {
public:
    LPCWSTR GetClass() const override;
    LPVOID GetInterface(LPCWSTR name) override;
    // Shows item `index` and hides the others; false (nothing changes) when out of range.
    bool SelectItem(int index);
    int GetCurSel() const { return m_curSel; }
    bool Add(CControlUI* control) override;
    bool AddAt(CControlUI* control, int index) override;
    bool Remove(CControlUI* control) override;
    void RemoveAll() override;
    void SetAttribute(LPCWSTR name, LPCWSTR value) override;

private:
    void ShowOnly(int index);
    int m_curSel = -1;
};
