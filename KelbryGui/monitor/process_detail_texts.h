// The texts the process detail dialog shows for one process: the header facts and the rows of
// its CPU, disk and memory pages. Every text that cannot be known reads "n/a".
#pragma once
#include <windows.h>
#include <kelbrycore/kelbrycore.h>

#include <string>

constexpr wchar_t kNotAvailable[] = L"n/a";

struct ProcessHeaderTexts {
    std::wstring displayName;
    std::wstring description;
    std::wstring fileName;
    std::wstring fileSize;
    std::wstring publisher;
    std::wstring version;
    std::wstring parent;
    std::wstring startTime;
    std::wstring exitTime;
    std::wstring runTime;
    std::wstring created;
    std::wstring modified;
    std::wstring accessed;
    std::wstring folder;
    std::wstring commandLine;
    std::wstring imagePath;
};

// The header of a process; nowUtc is the current time as a FILETIME value. The parent is
// looked up among the processes Kelbrycore knows.
ProcessHeaderTexts BuildProcessHeaderTexts(const EX_PROCESS_ITEM& item, ULONG64 nowUtc);

// The current UTC time as a FILETIME value.
ULONG64 CurrentUtcFileTime();

// One row of a value page: its label, the text it starts with, and how the value is written.
struct ProcessValueRow {
    const wchar_t* label;
    const wchar_t* firstText;
    std::wstring (*format)(const EX_PROCESS_ITEM& item);
};

struct ProcessValuePage {
    const ProcessValueRow* rows;
    int count;
};

// The CPU, disk and memory pages, in that order.
extern const ProcessValuePage kProcessValuePages[3];

// A Mobrelix string object's text (the object is released), or "n/a" for NULL.
std::wstring TakeMxText(PMX_STRING text);
// The text of a string object that stays its owner's, or "n/a" for NULL or empty.
std::wstring MxTextOrNotAvailable(PMX_STRING text);
