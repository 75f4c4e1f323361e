#include "shell/dui_pages.h"

#include "app/cloud_handover.h"
#include "app/settings.h"
#include "shell/registry_options.h"

#include <mobrelix/mobrelix.h>
#include <shellapi.h>

#include <climits>
#include <cwchar>
#include <cwctype>

namespace {

CTabLayoutUI* FindSwitch(CPaintManagerUI& manager) {
    CControlUI* control = manager.FindControl(L"switch");
    return control ? static_cast<CTabLayoutUI*>(control->GetInterface(L"TabLayout")) : nullptr;
}

bool Named(const TNotifyUI& msg, const wchar_t* name) { return msg.pSender && msg.pSender->GetName() == name; }

void ApplyTaskManager(int value) { SetTaskManagerReplacement(static_cast<UINT32>(value)); }
void ApplyAutoStart(int value) { SetAutoStart(static_cast<UINT32>(value)); }
void ApplyTopMost(int value) {
    if (HWND main = GetMainWindow())
        SetWindowPos(main, value == 1 ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// Index of BootAtWindowsStartup in kGeneralSwitches; it must follow that entry if the table is
// reordered.
constexpr int kBootSwitch = 1;

}  // namespace

// ---- General options -----------------------------------------------------------------------

const GeneralSwitch kGeneralSwitches[CDuiOptionGeneral::kSwitchCount] = {
    {L"ReplaceTaskMgr", L"taskmgrcheckbox", L"taskmgrcheckdesc", ApplyTaskManager},
    {L"BootAtWindowsStartup", L"autoruncheckbox", L"autoruncheckdesc", ApplyAutoStart},
    {L"TopMostWindow", L"topmostcheckbox", L"topmostdesc", ApplyTopMost},
    {L"AutoDefense", L"autodefensecheckbox", L"autodefensedesc", nullptr},
    {L"DefenseTip", L"defensetipcheckbox", L"defensetipdesc", nullptr},
};

LPCWSTR GeneralCheckImage(int value) {
    return value == 1 ? L"file='duixres\\optiongeneral\\btn_check.png' source='65,2,79,16'"
                      : L"file='duixres\\optiongeneral\\btn_check.png' source='17,2,31,16'";
}

void CDuiOptionGeneral::OnPageBuilt() { ReadSettings(); }

void CDuiOptionGeneral::ReadSettings() {
    for (int i = 0; i < kSwitchCount; ++i) values_[i] = cfgQueryInteger(kGeneralSwitches[i].setting);
}

void CDuiOptionGeneral::ShowLook(int index) {
    if (CControlUI* box = paintManager_.FindControl(kGeneralSwitches[index].box)) {
        box->SetBkImage(GeneralCheckImage(values_[index]));
        box->Invalidate();
    }
}

void CDuiOptionGeneral::Toggle(int index) {
    const GeneralSwitch& entry = kGeneralSwitches[index];
    values_[index] = values_[index] == 1 ? 0 : 1;
    ShowLook(index);
    cfgSetInteger(entry.setting, values_[index]);
    if (entry.apply) entry.apply(values_[index]);
}

void CDuiOptionGeneral::StoreAll() {
    for (int i = 0; i < kSwitchCount; ++i) cfgSetInteger(kGeneralSwitches[i].setting, values_[i] == 1 ? 1 : 0);
}

void CDuiOptionGeneral::Notify(TNotifyUI& msg) {
    if (msg.sType == L"windowinit") {
        ReadSettings();
        // The registry is what counts for starting with Windows.
        const int registered = IsAutoStartSet() ? 1 : 0;
        if (registered != values_[kBootSwitch]) {
            values_[kBootSwitch] = registered;
            cfgSetInteger(kGeneralSwitches[kBootSwitch].setting, registered);
        }
        for (int i = 0; i < kSwitchCount; ++i) ShowLook(i);
    } else if (msg.sType == L"selectchanged") {
        for (int i = 0; i < kSwitchCount; ++i)
            if (Named(msg, kGeneralSwitches[i].box) || Named(msg, kGeneralSwitches[i].label)) Toggle(i);
    } else if (msg.sType == L"click" && Named(msg, L"apply")) {
        StoreAll();
    }
}

// ---- Advanced options ----------------------------------------------------------------------

void CDuiOpitonadvanced::Notify(TNotifyUI& msg) {
    CTabLayoutUI* pages = FindSwitch(paintManager_);
    if (!pages) return;
    if (msg.sType == L"setfocus") {
        if (Named(msg, L"examine")) pages->SelectItem(0);
        else if (Named(msg, L"trojan")) pages->SelectItem(1);
    } else if (msg.sType == L"click") {
        pages->SelectItem(Named(msg, L"btn1") ? 1 : 0);
    }
}

// ---- About ---------------------------------------------------------------------------------

namespace {

const AboutLink kAboutLinks[] = {
    {L"officialURL", L"http://www.torvane.example/", nullptr, SW_SHOWNORMAL},
    {L"officialForumURL", L"http://www.torvane.example/forum.php", nullptr, SW_SHOWNORMAL},
    {L"tSinaURL", L"http://t.torvane.example/torvane", nullptr, SW_SHOWNORMAL},
    {L"mailAddr", L"mailto:support@torvane.example?subject=Torvane", L"open", SW_SHOW},
};

void ShellOpen(const AboutLink& link) { ShellExecuteW(nullptr, link.verb, link.target, nullptr, nullptr, link.show); }

// Function used for each about link; it is not null, since SetAboutLinkOpener puts ShellOpen back
// when given nullptr.
AboutLinkOpener g_aboutLinkOpener = ShellOpen;

}  // namespace

const AboutLink* FindAboutLink(LPCWSTR name) {
    if (!name) return nullptr;
    for (const AboutLink& link : kAboutLinks)
        if (wcscmp(link.name, name) == 0) return &link;
    return nullptr;
}

void SetAboutLinkOpener(AboutLinkOpener opener) { g_aboutLinkOpener = opener ? opener : ShellOpen; }

std::wstring AboutVersionLine(LPCWSTR buildText) {
    const wchar_t* text = buildText ? buildText : L"";
    while (*text && iswspace(*text)) ++text;
    if (*text == 0) return L"Torvane Beta 1.0.1";
    return std::wstring(L"Torvane v") + text;
}

void CDuiHelpabout::Notify(TNotifyUI& msg) {
    if (msg.sType == L"windowinit") {
        wchar_t program[MAX_PATH] = {};
        wchar_t build[260] = {};
        const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
        if (length > 0 && length < MAX_PATH) rtlGetFileVersionBuildString(program, build, 260);
        if (CControlUI* version = paintManager_.FindControl(L"versionInfo"))
            version->SetText(AboutVersionLine(build).c_str());
    } else if (msg.sType == L"link" && msg.pSender) {
        if (const AboutLink* link = FindAboutLink(msg.pSender->GetName().c_str())) g_aboutLinkOpener(*link);
    }
}

// ---- News ----------------------------------------------------------------------------------

int NewsItemNumber(LPCWSTR name) {
    if (!name) return -1;
    const wchar_t* open = wcschr(name, L'(');
    const wchar_t* close = wcschr(name, L')');
    if (!open || !close || close < open) return -1;
    const std::wstring text(open + 1, close);
    const long number = wcstol(text.c_str(), nullptr, 10);
    if (number < 0 || number > INT_MAX) return -1;
    return static_cast<int>(number);
}

void CDuiHelpnews::Notify(TNotifyUI& msg) {
    if ((msg.sType != L"selectchanged" && msg.sType != L"link") || !msg.pSender) return;
    const int item = NewsItemNumber(msg.pSender->GetName().c_str());
    CTabLayoutUI* pages = FindSwitch(paintManager_);
    if (item >= 0 && pages && item < pages->GetCount()) pages->SelectItem(item);
}
