// The shell effects that the pages' tests watch (the browser, Explorer, the cloud hand-over and
// the clipboard), recorded instead of done while the object lives; the table it replaced comes
// back when it goes. One recorder at a time.
#pragma once
#include "app/shell_effects.h"

#include <string>
#include <vector>

class RecordedShellEffects {
public:
    RecordedShellEffects() {
        Current() = this;
        ShellEffects recording = CurrentShellEffects();
        recording.openAddress = [](LPCWSTR address) { Current()->addresses.push_back(address); };
        recording.exploreFile = [](HWND, PCWSTR path) -> BOOLEAN { return Current()->explored.push_back(path), TRUE; };
        recording.handOverToCloudScan = [](LPCWSTR path) { Current()->scanned.push_back(path); };
        recording.copyText = [](HWND, LPCWSTR text, ULONG) { Current()->copied.push_back(text); };
        previous_ = SetShellEffects(&recording);
    }
    ~RecordedShellEffects() {
        SetShellEffects(&previous_);
        Current() = nullptr;
    }
    RecordedShellEffects(const RecordedShellEffects&) = delete;
    RecordedShellEffects& operator=(const RecordedShellEffects&) = delete;

    size_t Total() const { return addresses.size() + explored.size() + scanned.size() + copied.size(); }

    std::vector<std::wstring> addresses, explored, scanned, copied;

private:
    static RecordedShellEffects*& Current() {
        static RecordedShellEffects* current = nullptr;
        return current;
    }

    ShellEffects previous_ = {};
};
