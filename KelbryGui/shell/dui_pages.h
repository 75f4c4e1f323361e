// The four DirectUI pages: general options, advanced options, about and news.
#pragma once
#include "shell/dui_child_window.h"

// The general options: five switches shown as check boxes (a box and its label each), applied
// at once when toggled and stored again by "apply".
class CDuiOptionGeneral : public CDuiChildWndTemplate {
public:
    static constexpr int kSwitchCount = 5;
    void Notify(TNotifyUI& msg) override;
    // The value shown for a switch (index into the switch table).
    int ShownValue(int index) const { return values_[index]; }

protected:
    LPCWSTR PageFolder() const override { return L"optiongeneral"; }
    void OnPageBuilt() override;

private:
    void ReadSettings();
    void ShowLook(int index);
    void Toggle(int index);
    void StoreAll();

    int values_[kSwitchCount] = {};
};

// The switches of the general page, in the order of its values.
struct GeneralSwitch {
    const wchar_t* setting;
    const wchar_t* box;
    const wchar_t* label;
    void (*apply)(int value);  // takes the new value outside the program; nullptr for none
};
extern const GeneralSwitch kGeneralSwitches[CDuiOptionGeneral::kSwitchCount];
// The check box backgrounds for a shown value (1 checked, anything else unchecked).
LPCWSTR GeneralCheckImage(int value);

class CDuiOpitonadvanced : public CDuiChildWndTemplate {
public:
    void Notify(TNotifyUI& msg) override;

protected:
    LPCWSTR PageFolder() const override { return L"optionadvanced"; }
};

class CDuiHelpabout : public CDuiChildWndTemplate {
public:
    void Notify(TNotifyUI& msg) override;

protected:
    LPCWSTR PageFolder() const override { return L"helpabout"; }
};

// "Torvane v<build>" for a build text (leading white space dropped), or the beta line when
// nothing is left.
std::wstring AboutVersionLine(LPCWSTR buildText);

// The about page's links: the control's name, what is opened, the verb and the show command.
struct AboutLink {
    const wchar_t* name;
    const wchar_t* target;
    const wchar_t* verb;  // nullptr: the default verb
    int show;
};
const AboutLink* FindAboutLink(LPCWSTR name);
// How the about page opens a link (ShellExecuteW unless replaced; tests replace it).
typedef void (*AboutLinkOpener)(const AboutLink& link);
void SetAboutLinkOpener(AboutLinkOpener opener);

class CDuiHelpnews : public CDuiChildWndTemplate {
public:
    void Notify(TNotifyUI& msg) override;

protected:
    LPCWSTR PageFolder() const override { return L"helpnews"; }
};

// The decimal number between the first "(" and the first ")" of a control name (0 for a text
// that is no number); -1 without both brackets or for a negative number.
int NewsItemNumber(LPCWSTR name);
