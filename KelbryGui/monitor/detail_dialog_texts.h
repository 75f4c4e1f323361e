// Texts of the detail dialogs: Mobrelix strings taken over and released, and the facts of a
// file as the dialogs show them ("n/a" for whatever cannot be read).
#pragma once
#include <windows.h>
#include <mobrelix/mobrelix.h>

#include <string>

extern const wchar_t kNotAvailable[];  // "n/a"

// The text of a string the caller owns, which is released; the fallback for NULL.
std::wstring TakeText(PMX_STRING text, const wchar_t* fallback = kNotAvailable);
// The text of a string object that stays its owner's; the fallback for NULL or empty.
std::wstring TextOr(PMX_STRING text, const wchar_t* fallback = kNotAvailable);

// Size and times of a file, each "n/a" when the file's attributes cannot be read.
struct FileFactTexts {
    std::wstring size;                         // "n/a" also for an empty file
    std::wstring created, modified, accessed;  // UTC, as the file system keeps them
};
FileFactTexts ReadFileFactTexts(const wchar_t* path);

// Publisher, description and version from the file's version resource; ok is false (and the
// texts are empty) when the file has none.
struct VersionTexts {
    bool ok = false;
    std::wstring company, description, version;
};
VersionTexts ReadVersionTexts(const wchar_t* path);
