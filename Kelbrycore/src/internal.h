// Shared internals of Kelbrycore: object types, string helpers and the version-text cache.
#pragma once
#include <kelbrycore/kelbrycore.h>
#include <string>
#include <string_view>

namespace kc {

// Object types of every item kind; created once (EnsureObjectTypes is safe to call often).
struct ObjectTypes {
    PMX_OBJECT_TYPE ProcessItem;
    PMX_OBJECT_TYPE ProcessRecord;
    PMX_OBJECT_TYPE ModuleItem;
    PMX_OBJECT_TYPE ThreadItem;
    PMX_OBJECT_TYPE HandleItem;
    PMX_OBJECT_TYPE NetworkItem;
    PMX_OBJECT_TYPE ServiceItem;
    PMX_OBJECT_TYPE Provider;
};
const ObjectTypes& EnsureObjectTypes();

// A zero-filled object of the given size; NULL on failure.
void* CreateZeroedObject(SIZE_T size, PMX_OBJECT_TYPE type);

// Releases a string field and clears it.
inline void ClearString(PMX_STRING& s) {
    if (s) {
        ObrtlDereferenceObject(s);
        s = nullptr;
    }
}
// A string object of the text, or NULL for an empty text.
PMX_STRING MakeString(std::wstring_view text);
inline PMX_STRING AddRef(PMX_STRING s) { return (PMX_STRING)ObrtlReferenceObject(s); }
inline std::wstring_view View(PMX_STRING s) {
    return s ? std::wstring_view(s->Buffer, s->Length / sizeof(WCHAR)) : std::wstring_view();
}

// ASCII-only lower-casing is not enough for paths with other letters; this lowers every
// character the system lowers.
std::wstring Lowered(std::wstring_view text);
bool EqualsIgnoreCase(std::wstring_view a, std::wstring_view b);

// The version texts of a file, shared between the items of the same path. Every field is a
// new reference for the caller (or NULL).
struct VersionTexts {
    PMX_STRING CompanyName = nullptr;
    PMX_STRING Description = nullptr;
    PMX_STRING Version = nullptr;
    PMX_STRING ProductName = nullptr;
};
VersionTexts LookupVersionTexts(std::wstring_view fileName);
void ClearVersionCache();

// The Windows folder without a trailing backslash, e.g. "C:\windows".
std::wstring WindowsDirectory();
// FILETIME now, as a 64-bit number.
ULONG64 CurrentFileTime();

// The library-wide event objects; initialised once.
void EnsureEvents();

}  // namespace kc
