#include "app/process_actions.h"

#include "app/action_prompts.h"
#include "app/process_tree_walk.h"
#include "app/shell_effects.h"

#include <shellapi.h>
#include <winternl.h>

#include <string>

namespace {

constexpr ACCESS_MASK kTerminateAccess = PROCESS_TERMINATE;
constexpr ACCESS_MASK kSetQuotaAccess = PROCESS_SET_QUOTA;
constexpr wchar_t kWebSearchPrefix[] = L"https://www.baidu.com/s?wd=";
constexpr wchar_t kEngineInfoPrefix[] = L"http://www.torvane.example/redirect.php?engine=";
constexpr size_t kLongestWebAddress = 260;
constexpr NTSTATUS kStatusUnsuccessful = (NTSTATUS)0xC0000001;
constexpr NTSTATUS kStatusNotImplemented = (NTSTATUS)0xC0000002;
constexpr NTSTATUS kStatusInvalidInfoClass = (NTSTATUS)0xC0000003;

std::wstring ItemName(PEX_PROCESS_ITEM item) {
    const MX_STRING* name = item ? item->ProcessName : nullptr;
    return name ? std::wstring(name->Buffer, name->Length / sizeof(WCHAR)) : std::wstring();
}

NTSTATUS OpenAndEmptyWorkingSet(ULONG pid) {
    HANDLE process = nullptr;
    NTSTATUS status = psOpenProcess(&process, kSetQuotaAccess, pid);
    if (status < 0) return status;
    QUOTA_LIMITS limits = {};
    limits.MinimumWorkingSetSize = (SIZE_T)-1;
    limits.MaximumWorkingSetSize = (SIZE_T)-1;
    status = NtSetInformationProcess(process, ProcessQuotaLimits, &limits, sizeof(limits));
    // Systems without this information class (Wine among them) still empty the working set
    // through the documented call.
    if (status == kStatusNotImplemented || status == kStatusInvalidInfoClass)
        status = SetProcessWorkingSetSize(process, (SIZE_T)-1, (SIZE_T)-1) ? 0 : kStatusUnsuccessful;
    CloseHandle(process);
    return status;
}

void AppendPercentEncoded(std::wstring& out, const std::string& utf8) {
    static const wchar_t kHex[] = L"0123456789ABCDEF";
    for (unsigned char c : utf8) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '_' || c == '.' || c == '~';
        if (plain) {
            out += (wchar_t)c;
        } else {
            out += L'%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

// The snapshot's record of the pid, or nullptr.
const SnapshotEntry* FindEntry(const std::vector<SnapshotEntry>& snapshot, ULONG pid) {
    for (const SnapshotEntry& entry : snapshot)
        if (entry.pid == pid) return &entry;
    return nullptr;
}

bool NamesProcess(const SnapshotEntry* entry, PEX_PROCESS_ITEM item) {
    return entry && entry->createTime == item->CreateTime;
}

std::wstring ProcessEndedText(PEX_PROCESS_ITEM item) {
    return L"进程" + ItemName(item) + L" (PID " + std::to_wstring(item->ProcessId) + L") 已经结束。";
}

// An ended process among several may stop the rest, as any failure does; alone, it is told.
bool TellProcessEndedAndGoOn(HWND owner, PEX_PROCESS_ITEM item, ULONG count) {
    if (count > 1) return CurrentShellEffects().prompts.askToContinue(owner, ProcessEndedText(item).c_str(), 0, 0);
    ReportProcessEnded(owner, item);
    return false;
}

std::string Utf8Of(const wchar_t* text, int units) {
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, units, nullptr, 0, nullptr, nullptr);
    std::string utf8(bytes > 0 ? bytes : 0, '\0');
    if (bytes > 0) WideCharToMultiByte(CP_UTF8, 0, text, units, &utf8[0], bytes, nullptr, nullptr);
    return utf8;
}

}  // namespace

NTSTATUS OpenAndTerminateProcess(ULONG pid) {
    HANDLE process = nullptr;
    NTSTATUS status = psOpenProcess(&process, kTerminateAccess, pid);
    if (status < 0) return status;  // nothing was opened, nothing to close
    status = psTerminateProcess(process, 0);
    CloseHandle(process);
    return status;
}

std::vector<SnapshotEntry> ReadSnapshot(PVOID buffer) {
    std::vector<SnapshotEntry> entries;
    auto* record = static_cast<const BYTE*>(buffer);
    for (;;) {
        auto* info = reinterpret_cast<const SYSTEM_PROCESS_INFORMATION*>(record);
        entries.push_back({(ULONG)(ULONG_PTR)info->UniqueProcessId,
                           (ULONG)(ULONG_PTR)info->InheritedFromUniqueProcessId, (ULONG64)info->CreateTime.QuadPart});
        if (info->NextEntryOffset == 0) break;
        record += info->NextEntryOffset;
    }
    return entries;
}

Walk TreeTermination::Terminate(PEX_PROCESS_ITEM item, ULONG pid, ULONG64 createTime) {
    if (CurrentShellEffects().isProtected(pid)) return Walk::Stop;
    if (!visited_.insert(pid).second) return Walk::GoOn;
    NTSTATUS status = CurrentShellEffects().terminateProcess(pid);
    if (status < 0) {
        succeeded_ = false;
        if (!ShowProcessActionFailure(item, owner_, L"终止", status)) return Walk::Stop;
    }
    return TerminateChildren(pid, createTime);
}

Walk TreeTermination::TerminateChildren(ULONG pid, ULONG64 createTime) {
    for (const SnapshotEntry& child : snapshot_) {
        if (child.pid == pid || child.parentPid != pid) continue;
        if (CurrentShellEffects().isProtected(child.pid)) return Walk::Stop;
        // A process older than its "parent" got a reused parent id: not a child.
        if (child.createTime < createTime) continue;
        // The snapshot knows processes the last provider pass has not seen yet, so the walk
        // goes by the snapshot; the item only names the process in a failure report.
        PEX_PROCESS_ITEM childItem = exReferenceProcessItem(child.pid);
        Walk walk = Terminate(childItem, child.pid, child.createTime);
        if (childItem) ObrtlDereferenceObject(childItem);
        if (walk == Walk::Stop) return Walk::Stop;
    }
    return Walk::GoOn;
}

bool ProcessStillRuns(PEX_PROCESS_ITEM item) {
    if (!item) return false;
    PVOID buffer = nullptr;
    if (psEnumProcesses(&buffer) < 0 || !buffer) return false;
    const bool runs = NamesProcess(FindEntry(ReadSnapshot(buffer), item->ProcessId), item);
    rtlFree(buffer);
    return runs;
}

void ReportProcessEnded(HWND owner, PEX_PROCESS_ITEM item) {
    CurrentShellEffects().prompts.report(owner, ProcessEndedText(item).c_str(), 0, 0);
}

std::wstring ProcessActionFailureText(PEX_PROCESS_ITEM item, LPCWSTR verb) {
    std::wstring text = L"未能 " + std::wstring(verb) + L" " + ItemName(item);
    if (item && (LONG)item->ProcessId >= 0) text += L" (PID " + std::to_wstring(item->ProcessId) + L")";
    return text;
}

bool ShowProcessActionFailure(PEX_PROCESS_ITEM item, HWND owner, LPCWSTR verb, NTSTATUS status) {
    return CurrentShellEffects().prompts.askToContinue(owner, ProcessActionFailureText(item, verb).c_str(), status, 0);
}

void ReportProcessActionFailure(PEX_PROCESS_ITEM item, HWND owner, LPCWSTR verb, NTSTATUS status) {
    CurrentShellEffects().prompts.report(owner, ProcessActionFailureText(item, verb).c_str(), status, 0);
}

bool TerminateProcesses(HWND owner, PEX_PROCESS_ITEM* items, ULONG count) {
    if (!ConfirmAction(owner, L"警告！", L"终止一个进程将可能造成未保存的数据丢失.", SKIN_DLGICON_WARNING))
        return false;
    const ShellEffects& effects = CurrentShellEffects();
    bool result = true;
    for (ULONG i = 0; i < count; ++i) {
        PEX_PROCESS_ITEM item = items[i];
        if (!item || effects.isProtected(item->ProcessId)) continue;
        if (!ProcessStillRuns(item)) {
            result = false;
            if (!TellProcessEndedAndGoOn(owner, item, count)) break;
            continue;
        }
        NTSTATUS status = effects.terminateProcess(item->ProcessId);
        if (status >= 0) continue;
        result = false;
        // One process: the failure is only reported; several: the user may stop the rest.
        if (count == 1) ReportProcessActionFailure(item, owner, L"终止进程", status);
        else if (!ShowProcessActionFailure(item, owner, L"终止进程", status)) break;
    }
    return result;
}

bool TerminateProcessTree(HWND owner, PEX_PROCESS_ITEM item) {
    if (!item) return false;
    std::wstring content =
        L"您确定要终止" + ItemName(item) + L"及其子进程,终止进程树将造成该进程及其所有子进程行为不正常。";
    const TaskCommonButton buttons[2] = {kConfirmButtons[1], kConfirmButtons[0]};
    if (CurrentShellEffects().prompts.ask(owner, L"", L"警告！", content.c_str(), buttons, 2, kButtonCancel,
                                          SKIN_DLGICON_WARNING) != kButtonConfirm)
        return false;

    PVOID buffer = nullptr;
    if (psEnumProcesses(&buffer) < 0 || !buffer) return false;
    std::vector<SnapshotEntry> snapshot = ReadSnapshot(buffer);
    rtlFree(buffer);
    if (!NamesProcess(FindEntry(snapshot, item->ProcessId), item)) {
        ReportProcessEnded(owner, item);
        return false;
    }
    TreeTermination tree(owner, std::move(snapshot));
    tree.Terminate(item, item->ProcessId, item->CreateTime);
    return tree.Succeeded();
}

bool TrimProcessMemory(HWND owner, PEX_PROCESS_ITEM* items, ULONG count) {
    bool result = true;
    for (ULONG i = 0; i < count; ++i) {
        PEX_PROCESS_ITEM item = items[i];
        if (!item || CurrentShellEffects().isProtected(item->ProcessId)) return false;
        if (!ProcessStillRuns(item)) {
            result = false;
            if (!TellProcessEndedAndGoOn(owner, item, count)) break;
            continue;
        }
        NTSTATUS status = OpenAndEmptyWorkingSet(item->ProcessId);
        if (status < 0) {
            result = false;
            if (!ShowProcessActionFailure(item, owner, L"优化内存在", status)) break;
            continue;
        }
        std::wstring content = L"进程" + ItemName(item) + L"内存优化完成。\r\n";
        const TaskCommonButton ok[1] = {kConfirmButtons[0]};
        // Success carries the information icon; the error icon is for failures only.
        CurrentShellEffects().prompts.ask(owner, L"提示", L"内存优化！", content.c_str(), ok, 1, kButtonConfirm,
                                          SKIN_DLGICON_INFORMATION);
    }
    return result;
}

namespace {

// The prefix followed by the name, UTF-8 and percent-encoded, at most 260 characters in all.
std::wstring BuildAddressWithName(LPCWSTR prefix, LPCWSTR name) {
    std::wstring address = prefix;
    if (!name) return address;
    // Encode character by character so that a cut never splits one.
    for (const wchar_t* p = name; *p;) {
        int units = (IS_HIGH_SURROGATE(p[0]) && IS_LOW_SURROGATE(p[1])) ? 2 : 1;
        std::wstring encoded;
        AppendPercentEncoded(encoded, Utf8Of(p, units));
        if (address.size() + encoded.size() > kLongestWebAddress) break;
        address += encoded;
        p += units;
    }
    return address;
}

}  // namespace

std::wstring BuildWebSearchAddress(LPCWSTR name) { return BuildAddressWithName(kWebSearchPrefix, name); }

std::wstring BuildEngineInfoAddress(LPCWSTR engine) { return BuildAddressWithName(kEngineInfoPrefix, engine); }

bool SearchProcessOnWeb(PEX_PROCESS_ITEM item) {
    if (!item) return false;
    std::wstring address = BuildWebSearchAddress(ItemName(item).c_str());
    ShellExecuteW(nullptr, nullptr, address.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    return true;
}

void CopyTextToClipboard(HWND owner, LPCWSTR text, ULONG capacity) {
    if (!text || capacity == 0 || !OpenClipboard(owner)) return;
    EmptyClipboard();
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 2 * (SIZE_T)capacity + 2);
    if (memory) {
        auto* copy = static_cast<wchar_t*>(GlobalLock(memory));
        lstrcpynW(copy, text, (int)capacity);
        GlobalUnlock(memory);
        if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
    }
    CloseClipboard();
}
