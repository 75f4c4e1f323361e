// Process records for the history tests: synthetic ones built field by field, and real ones
// that Kelbrycore keeps for a child program that the test starts and that ends.
#pragma once
#include <windows.h>

#include <kelbrycore/kelbrycore.h>
#include <program_folder.h>

#include <string>
#include <vector>

namespace system_pages_test {

// A record object with its own strings (none for an empty text); one reference, the holder's.
class SyntheticRecord {
public:
    SyntheticRecord(ULONG sequence, ULONG pid, const wchar_t* name, const wchar_t* path, ULONG64 start = 0,
                    ULONG64 exit = 0) {
        ObrtlCreateObject(reinterpret_cast<PVOID*>(&record_), sizeof(EX_PROCESS_RECORD), nullptr);
        ZeroMemory(record_, sizeof(*record_));
        record_->Sequence = sequence;
        record_->ProcessId = pid;
        record_->ProcessName = name && *name ? rtlCreateString(name) : nullptr;
        record_->FileName = path && *path ? rtlCreateString(path) : nullptr;
        record_->CommandLine =
            path && *path ? rtlCreateString((std::wstring(L"\"") + path + L"\" -x").c_str()) : nullptr;
        record_->CreateTime = start;
        record_->ExitTime = exit;
    }
    ~SyntheticRecord() {
        ObrtlDereferenceObject(record_->ProcessName);
        ObrtlDereferenceObject(record_->FileName);
        ObrtlDereferenceObject(record_->CommandLine);
        ObrtlDereferenceObject(record_);
    }
    SyntheticRecord(const SyntheticRecord&) = delete;
    SyntheticRecord& operator=(const SyntheticRecord&) = delete;
    PEX_PROCESS_RECORD Get() const { return record_; }
    // A reference for someone who takes one over.
    PEX_PROCESS_RECORD Reference() const { return static_cast<PEX_PROCESS_RECORD>(ObrtlReferenceObject(record_)); }

private:
    PEX_PROCESS_RECORD record_ = nullptr;
};

// A list of records as the history event carries it (the records stay their owners').
class RecordList {
public:
    explicit RecordList(const std::vector<PEX_PROCESS_RECORD>& records) : list_(rtlCreatePointerList(16)) {
        for (PEX_PROCESS_RECORD record : records) rtlAddItemList(list_, record);
    }
    ~RecordList() { ObrtlDereferenceObject(list_); }
    PMX_LIST Get() const { return list_; }

private:
    PMX_LIST list_;
};

// Runs the program once between two process passes of Kelbrycore, so that it ends up in the
// history: its pid, or 0 when it could not be started.
inline ULONG RunBetweenPasses(const std::wstring& program, DWORD lifetime) {
    exProcessProviderUpdate(nullptr);
    std::wstring command = L"\"" + program + L"\" " + std::to_wstring(lifetime);
    STARTUPINFOW startup = {sizeof(startup)};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(program.c_str(), &command[0], nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr, nullptr,
                        &startup, &process))
        return 0;
    exProcessProviderUpdate(nullptr);
    WaitForSingleObject(process.hProcess, 15000);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    exProcessProviderUpdate(nullptr);
    return process.dwProcessId;
}

// Every record Kelbrycore keeps now (references released by the destructor).
class KeptRecords {
public:
    KeptRecords() { exEnumDeadProcessRecord(&records_, &count_); }
    ~KeptRecords() {
        for (ULONG i = 0; i < count_; ++i) exDereferenceProcessRecord(records_[i]);
        rtlFree(records_);
    }
    std::vector<PEX_PROCESS_RECORD> All() const { return std::vector<PEX_PROCESS_RECORD>(records_, records_ + count_); }
    PEX_PROCESS_RECORD OfPid(ULONG pid) const {
        for (ULONG i = 0; i < count_; ++i)
            if (records_[i]->ProcessId == pid) return records_[i];
        return nullptr;
    }

private:
    PEX_PROCESS_RECORD* records_ = nullptr;
    ULONG count_ = 0;
};

}  // namespace system_pages_test
