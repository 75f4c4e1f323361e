// The program's settings: a table of named, typed settings with defaults, kept in config.xml
// in the user's application-data folder ("Torvane\config.xml").
//
// The file is loaded once when the run routine starts and written once after its message
// loop has ended. Settings the file holds but the program does not know are kept and written
// back in the order they were read. Callers ask for a setting each time they need it.
//
// Asking for a name that is not registered (or for a setting of the other type), and setting a
// name that is not registered, raise the structured exception STATUS_NOT_FOUND (0xC0000225).
#pragma once
#include <windows.h>
#include <mobrelix/mobrelix.h>

enum SettingType : UINT32 {
    kSettingString = 0,
    kSettingInteger = 1,
};

// Returned by cfgLoadFile for a file that is missing, unreadable, not XML or empty.
constexpr NTSTATUS kConfigFileCorrupt = static_cast<NTSTATUS>(0xC0000102);  // STATUS_FILE_CORRUPT_ERROR
constexpr DWORD kSettingNotFound = 0xC0000225;                              // STATUS_NOT_FOUND

// Creates the table, registers the program's settings and loads config.xml; a file that
// cannot be read as settings is deleted and every setting keeps its default.
void cfgInitialize();
// Writes config.xml when its location is known.
void cfgSave();

INT32 cfgQueryInteger(PCWSTR name);
// Referenced string object (an empty one for a null value); the caller releases it.
PMX_STRING cfgQueryString(PCWSTR name);
// Setting an integer on a string setting changes nothing.
void cfgSetInteger(PCWSTR name, INT32 value);

// Registers a setting; the name must stay valid for the life of the process (it is not
// copied). The default text is parsed like the file's text (integers in base 16).
void cfgAddEntry(SettingType type, PCWSTR name, PCWSTR defaultText);
void cfgAddString(PCWSTR name, PCWSTR defaultText);
void cfgAddInteger(PCWSTR name, PCWSTR defaultText);

// 0, or kConfigFileCorrupt. Values read replace the current ones; unknown keys replace the
// unknown keys of an earlier load.
NTSTATUS cfgLoadFile(PCWSTR path);
// Writes every registered setting (in registration order), then the unknown keys. The text
// goes to a temporary file beside the target that then replaces it, so an interrupted save
// leaves the old file whole. Returns 0.
NTSTATUS cfgSaveFile(PCWSTR path);

// True when config.xml or filetrace.db exists in the program's application-data folder.
bool cfgDataFilesExist();

// The location of config.xml (referenced; NULL when the folder is unknown).
PMX_STRING cfgGetConfigFilePath();
