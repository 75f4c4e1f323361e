// What the cloud page tests share: files and items made for a test, the recorded shell effects
// with a settable clock, a message pump that lets the worker's messages through, and
// screenshots.
#pragma once
#include "app/action_prompts.h"
#include "app/shell_effects.h"
#include "app/tests/recorded_shell_effects.h"
#include "shell/tests/program_harness.h"

#include <brannock/brannock.h>
#include <message_pump.h>

#include <string>
#include <utility>
#include <vector>

namespace cloudtest {

using message_pump::Pump;
using message_pump::PumpUntil;

using program_harness::TempFile;

// ---- items made by a test (Mobrelix objects of the layout the core hands out) ---------------

inline PMX_OBJECT_TYPE TestItemType() {
    static PMX_OBJECT_TYPE type = ObrtlCreateObjectType(L"TestCloudItem", nullptr);
    return type;
}

template <class T>
T* NewObject() {
    void* object = nullptr;
    ObrtlCreateObject(&object, sizeof(T), TestItemType());
    ZeroMemory(object, sizeof(T));
    return static_cast<T*>(object);
}

inline CloudsecAntiItem* MakeEngine(const wchar_t* name, const wchar_t* country = L"德国") {
    auto* engine = NewObject<CloudsecAntiItem>();
    engine->EngineName = rtlCreateString(name);
    engine->Country = rtlCreateString(country);
    engine->EngineVersion = rtlCreateString(L"1.2.3");
    engine->DatabaseVersion = rtlCreateString(L"2026.12.18");
    engine->DatabaseTime = 1797552000;    // 2026-12-18 00:00:00 UTC
    engine->LastUpdateTime = 1797555600;  // an hour later
    return engine;
}

inline PMX_LIST MakeList(const std::vector<void*>& items) {
    PMX_LIST list = rtlCreateList(static_cast<ULONG>(items.size()) + 1);
    for (void* item : items) rtlAddItemList(list, item);
    return list;
}

// A results list: one (engine, text) per entry.
inline PMX_LIST MakeResults(const std::vector<std::pair<CloudsecAntiItem*, const wchar_t*>>& entries) {
    std::vector<void*> results;
    for (const auto& entry : entries) {
        auto* result = NewObject<CloudsecResultItem>();
        result->Engine = entry.first;
        result->ResultText = rtlCreateString(entry.second);
        results.push_back(result);
    }
    return MakeList(results);
}

inline CloudsecTrackItem* MakeItem(const std::wstring& path, UINT64 size, PMX_LIST results = nullptr) {
    auto* item = NewObject<CloudsecTrackItem>();
    item->Path = rtlCreateString(path.c_str());
    item->BaseName = rtlCreateString(path.substr(path.find_last_of(L'\\') + 1).c_str());
    item->Size = size;
    for (int i = 0; i < 16; ++i) item->Md5[i] = static_cast<BYTE>(0xA0 + i);
    for (int i = 0; i < 20; ++i) item->Digest2[i] = static_cast<BYTE>(i);
    item->Results = results;
    item->HasResults = results != nullptr;
    return item;
}

// ---- the recorded shell effects -------------------------------------------------------------

// What the shared recorder leaves out: the prompts, the file dialog and the clock.
struct Recorded {
    std::vector<std::wstring> asked;     // contents of the task dialogs
    std::vector<std::wstring> toChoose;  // answers of the file dialog, first first
    int chooserCalls = 0;
    UINT64 now = 1800000000;
};
inline Recorded& Record() {
    static Recorded record;
    return record;
}

inline int RecordAsk(HWND, LPCWSTR, LPCWSTR, LPCWSTR content, const TaskCommonButton*, UINT, int, int) {
    Record().asked.push_back(content ? content : L"");
    return kButtonCancel;
}
inline bool RecordContinue(HWND, LPCWSTR, LONG, ULONG) { return false; }
inline void RecordReport(HWND, LPCWSTR, LONG, ULONG) {}
inline bool RecordChoose(HWND, std::wstring* path) {
    ++Record().chooserCalls;
    if (Record().toChoose.empty()) return false;
    *path = Record().toChoose.front();
    Record().toChoose.erase(Record().toChoose.begin());
    return true;
}
inline UINT64 TestClock() { return Record().now; }

// Installs the recording prompts, file dialog and clock, over the shared recorder of the browser,
// Explorer, the hand-over and the clipboard, for the life of the object.
class RecordedEffects {
public:
    RecordedEffects() {
        Record() = Recorded();
        ShellEffects effects = CurrentShellEffects();
        effects.prompts = {RecordAsk, RecordContinue, RecordReport};
        effects.chooseFile = RecordChoose;
        effects.now = TestClock;
        previous_ = SetShellEffects(&effects);
    }
    ~RecordedEffects() { SetShellEffects(&previous_); }
    RecordedEffects(const RecordedEffects&) = delete;
    RecordedEffects& operator=(const RecordedEffects&) = delete;

    RecordedShellEffects shell;  // made first, so the table above lies over its recording

private:
    ShellEffects previous_ = {};
};

// A screenshot of the test's own window, which paints while the pump runs.
inline bool SaveWindowShot(HWND window, const std::wstring& path) {
    return program_harness::SaveWindowShot(window, path, Pump);
}

}  // namespace cloudtest
