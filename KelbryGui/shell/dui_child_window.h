// The base of the DirectUI page windows: a child window of class "UIViewTemplate" that builds
// its controls from the page file "duixres\<folder>\skin.xml" in the program's folder and
// hands the controls' notifications to the page. Also the news page's examination control and
// the builder callback that makes it.
#pragma once
#include <skins/dui.h>

#include <string>

// The program's folder with "duixres\" and the rest appended.
std::wstring DuiResourceFile(LPCWSTR relative);

class CDuiChildWndTemplate : public CDuiBaseWindowWnd, public INotifyUI {
public:
    CDuiChildWndTemplate() = default;
    ~CDuiChildWndTemplate() override = default;

    LPCWSTR GetWindowClassName() const override { return L"UIViewTemplate"; }
    LPCWSTR GetSuperClassName() const override { return CDuiBaseWindowWnd::GetSuperClassName(); }
    UINT GetClassStyle() const override { return CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS; }
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The page object goes with its window.
    void OnFinalMessage(HWND window) override;
    // Runs at the end of page creation.
    virtual void OnInitPage() {}
    void Notify(TNotifyUI& msg) override {}

    CPaintManagerUI& PaintManager() { return paintManager_; }

protected:
    // The page's folder under "duixres".
    virtual LPCWSTR PageFolder() const = 0;
    // After the controls are built, before OnInitPage.
    virtual void OnPageBuilt() {}

    CPaintManagerUI paintManager_;

private:
    LRESULT OnCreate();
    void ApplyRoundCorner();
    LRESULT OnGetMinMaxInfo(LPARAM lParam);
    LRESULT OnNcHitTest(LPARAM lParam);
};

// The news page's examination panel: filled from "duixres\helpnews\ComputerExamine.xml"
// (empty when that file yields nothing).
class ComputerExamineUI : public CContainerUI {
public:
    ComputerExamineUI();
    LPCWSTR GetClass() const override { return L"ComputerExamineUI"; }
};

class CDialogBuilderCallbackEx : public IDialogBuilderCallback {
public:
    CControlUI* CreateControl(LPCWSTR className) override;
};
