#include "shell/registry_options.h"

#include <shellapi.h>

#include <vector>

#include "app/settings.h"

const WCHAR kRunKeyPath[] = L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
const WCHAR kRunValueName[] = L"Torvane";
const WCHAR kTaskManagerKeyPath[] =
    L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Image File Execution Options\\taskmgr.exe";
const WCHAR kDebuggerValueName[] = L"Debugger";

namespace {

// The running program's full path; empty when it cannot be read whole.
std::wstring ProgramPath() {
    std::vector<WCHAR> buffer(MAX_PATH);
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::wstring();
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        if (buffer.size() >= 32768) return std::wstring();
        buffer.resize(buffer.size() * 2);
    }
}

HKEY CreateWritableKey(const WCHAR* path) {
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                  nullptr, &key, nullptr);
    return status == ERROR_SUCCESS ? key : nullptr;
}

// Writes value = text when on is 1 and text is not empty; deletes the value otherwise.
void WriteOrDeleteValue(const WCHAR* keyPath, const WCHAR* valueName, UINT32 on, const std::wstring& text) {
    HKEY key = CreateWritableKey(keyPath);
    if (!key) return;
    if (on == 1) {
        if (!text.empty()) {
            RegSetValueExW(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                           static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
        }
    } else {
        RegDeleteValueW(key, valueName);
    }
    RegCloseKey(key);
}

// The string value, or false when the key or value is missing or not a string.
bool ReadStringValue(const WCHAR* keyPath, const WCHAR* valueName, std::wstring* text) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0;
    DWORD bytes = 0;
    bool ok = RegQueryValueExW(key, valueName, nullptr, &type, nullptr, &bytes) == ERROR_SUCCESS && type == REG_SZ;
    if (ok) {
        std::vector<WCHAR> buffer(bytes / sizeof(WCHAR) + 1, L'\0');
        ok = RegQueryValueExW(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(buffer.data()), &bytes) ==
             ERROR_SUCCESS;
        if (ok) text->assign(buffer.data());
    }
    RegCloseKey(key);
    return ok;
}

}  // namespace

std::wstring BuildAutoStartCommand(const std::wstring& programPath) { return L"\"" + programPath + L"\" -min -scan"; }

// Quoted, so that a folder with spaces still names the program and not a prefix of its path.
std::wstring BuildDebuggerCommand(const std::wstring& programPath) { return L"\"" + programPath + L"\""; }

void SetAutoStart(UINT32 on) {
    std::wstring path = on == 1 ? ProgramPath() : std::wstring();
    WriteOrDeleteValue(kRunKeyPath, kRunValueName, on, path.empty() ? path : BuildAutoStartCommand(path));
}

bool IsAutoStartSet() {
    std::wstring path = ProgramPath();
    std::wstring stored;
    if (path.empty() || !ReadStringValue(kRunKeyPath, kRunValueName, &stored)) return false;
    return stored == BuildAutoStartCommand(path);
}

void SetTaskManagerReplacement(UINT32 on) {
    std::wstring path = on == 1 ? ProgramPath() : std::wstring();
    WriteOrDeleteValue(kTaskManagerKeyPath, kDebuggerValueName, on, path.empty() ? path : BuildDebuggerCommand(path));
}

void StartSystemTaskManager() {
    INT32 replace = cfgQueryInteger(L"ReplaceTaskMgr");
    if (replace == 1) SetTaskManagerReplacement(0);
    // The process exists when the call returns, so the system has looked at the key by then.
    ShellExecuteW(nullptr, L"open", L"taskmgr.exe", nullptr, nullptr, SW_SHOW);
    SetTaskManagerReplacement(static_cast<UINT32>(replace));
}
