#include "app/settings.h"

#include <shlobj.h>

#include <cwchar>
#include <string>
#include <vector>

#include <kelbrycore/kelbrycore.h>

namespace {

// Location of the program's data files under the application-data folder.
constexpr ULONG kAppDataFolder = CSIDL_APPDATA;
const WCHAR kConfigFileSuffix[] = L"\\Torvane\\config.xml";
const WCHAR kTraceDatabaseSuffix[] = L"\\Torvane\\filetrace.db";

const char kRootElement[] = "configs";
const char kSettingElement[] = "config";
const char kNameAttribute[] = "name";

struct SettingEntry {
    UINT32 type;  // SettingType
    PCWSTR name;  // the program's constant text, not copied
    PMX_STRING defaultText;
    union {
        INT32 integer;
        PMX_STRING string;  // referenced, or NULL
    } value;
};

// A key the file held that no setting is registered for.
struct UnknownKey {
    PWSTR name;        // heap copy
    PMX_STRING value;  // referenced
};

struct SettingsStore {
    PMX_HASHTABLE table = nullptr;
    PMX_LIST unknownKeys = nullptr;
    MX_QUEUED_LOCK lock = MX_QUEUED_LOCK_INIT;
    // Names in registration order: the order in which the file is written.
    std::vector<PCWSTR> order;
};

SettingsStore g_store;
MX_INITONCE g_storeOnce = MX_INITONCE_INIT;
MX_INITONCE g_initializeOnce = MX_INITONCE_INIT;

BOOLEAN NTAPI SettingEqual(PVOID entry1, PVOID entry2) {
    return wcscmp(static_cast<SettingEntry*>(entry1)->name, static_cast<SettingEntry*>(entry2)->name) == 0;
}

ULONG NTAPI SettingHash(PVOID entry) {
    PCWSTR name = static_cast<SettingEntry*>(entry)->name;
    return rtlfHashBytesSdbm(reinterpret_cast<const UCHAR*>(name), wcslen(name) * sizeof(WCHAR));
}

void EnsureStore() {
    if (rtlBeginInitOnce(&g_storeOnce)) {
        rtlInitializeQueuedLock(&g_store.lock);
        g_store.table = rtlCreateHashtable(sizeof(SettingEntry), SettingEqual, SettingHash, 128);
        g_store.unknownKeys = rtlCreateList(4);
        rtlfEndInitOnce(&g_storeOnce);
    }
}

SettingEntry* FindEntry(PCWSTR name) {
    if (!g_store.table || !name) return nullptr;
    SettingEntry key{};
    key.name = name;
    return static_cast<SettingEntry*>(rtlFindEntryHashtable(g_store.table, &key));
}

// Callers name registered settings only, so nobody handles this; a handler that lets execution
// go on gets the neutral value (0 or an empty string).
void RaiseNotFound() { RaiseException(kSettingNotFound, 0, 0, nullptr); }

// Parses text for the entry's type into its value; false when it does not parse.
bool ParseValue(SettingEntry* entry, PMX_STRING text) {
    if (entry->type == kSettingString) {
        entry->value.string = static_cast<PMX_STRING>(ObrtlReferenceObject(text));
        return true;
    }
    LONG64 number = 0;
    if (!rtlStringToInteger64(rtlGetStringOrEmpty(text), 16, &number)) return false;
    entry->value.integer = static_cast<INT32>(static_cast<UINT32>(number));
    return true;
}

void ClearValue(SettingEntry* entry) {
    if (entry->type == kSettingString) {
        ObrtlDereferenceObject(entry->value.string);
        entry->value.string = nullptr;
    } else {
        entry->value.integer = 0;
    }
}

void SetValueFromText(SettingEntry* entry, PMX_STRING text) {
    ClearValue(entry);
    if (!ParseValue(entry, text)) ParseValue(entry, entry->defaultText);
}

void FreeUnknownKeys() {
    PMX_LIST list = g_store.unknownKeys;
    if (!list) return;
    for (ULONG i = 0; i < list->Count; i++) {
        auto* key = static_cast<UnknownKey*>(list->Items[i]);
        ObrtlDereferenceObject(key->value);
        rtlFree(key->name);
        rtlFree(key);
    }
    rtlClearList(list);
}

void KeepUnknownKey(PMX_STRING name, PMX_STRING value) {
    auto* key = static_cast<UnknownKey*>(rtlAllocate(sizeof(UnknownKey)));
    if (!key) return;
    key->name = static_cast<PWSTR>(rtlAllocateCopy(name->Buffer, name->Length + sizeof(WCHAR)));
    key->value = static_cast<PMX_STRING>(ObrtlReferenceObject(value));
    if (!key->name || !rtlAddItemList(g_store.unknownKeys, key)) {
        ObrtlDereferenceObject(key->value);
        rtlFree(key->name);
        rtlFree(key);
    }
}

// config.xml is UTF-8, the encoding Mini-XML reads and writes.
PMX_STRING TextFromFile(const char* text) {
    if (!text) text = "";
    return rtlCreateStringFromAnsiEx(text, strlen(text), CP_UTF8);
}

std::string TextForFile(PCWSTR text) {
    std::string result;
    if (!text || !*text) return result;
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1) return result;
    result.resize(length - 1);
    WideCharToMultiByte(CP_UTF8, 0, text, -1, &result[0], length, nullptr, nullptr);
    return result;
}

// Every value node is read as opaque text, so white space in values is kept.
mxml_type_t LoadAsOpaque(mxml_node_t*) { return MXML_OPAQUE; }

bool NameIs(mxml_node_t* node, const char* name) {
    const char* element = mxmlGetElement(node);
    return element && _stricmp(element, name) == 0;
}

// One setting per line, indented by two spaces.
const char* SaveWhitespace(mxml_node_t* node, int where) {
    if (NameIs(node, kSettingElement)) {
        if (where == MXML_WS_BEFORE_OPEN) return "  ";
        if (where == MXML_WS_AFTER_CLOSE) return "\n";
    } else if (NameIs(node, kRootElement)) {
        if (where == MXML_WS_AFTER_OPEN) return "\n";
    }
    return nullptr;
}

void IgnoreXmlError(const char*) {}

// The document element: a leading XML declaration is parsed as a node that holds it.
mxml_node_t* DocumentElement(mxml_node_t* tree) {
    for (mxml_node_t* node = tree; node; node = mxmlWalkNext(node, tree, MXML_DESCEND)) {
        const char* name = mxmlGetElement(node);
        if (name && name[0] != '?' && name[0] != '!') return node;
    }
    return nullptr;
}

// Key and value text of a child that names a setting, or false when the child does not.
bool ReadSettingElement(mxml_node_t* node, PMX_STRING* key, PMX_STRING* value) {
    if (mxmlGetType(node) != MXML_ELEMENT || mxmlGetElement(node)[0] == '!' || mxmlGetElement(node)[0] == '?') {
        return false;
    }
    const char* attributeName = nullptr;
    const char* attributeValue = mxmlElementGetAttrByIndex(node, 0, &attributeName);
    if (!attributeValue || !attributeName || _stricmp(attributeName, kNameAttribute) != 0) return false;
    mxml_node_t* child = mxmlGetFirstChild(node);
    const char* text = child && mxmlGetType(child) == MXML_OPAQUE ? mxmlGetOpaque(child) : "";
    *key = TextFromFile(attributeValue);
    *value = TextFromFile(text);
    if (!*key || !*value) {
        ObrtlDereferenceObject(*key);
        ObrtlDereferenceObject(*value);
        return false;
    }
    return true;
}

void ApplySetting(PMX_STRING key, PMX_STRING value) {
    rtlAcquireQueuedLockExclusive(&g_store.lock);
    SettingEntry* entry = FindEntry(key->Buffer);
    if (entry) {
        SetValueFromText(entry, value);
    } else {
        KeepUnknownKey(key, value);
    }
    rtlReleaseQueuedLockExclusive(&g_store.lock);
}

std::string EntryText(const SettingEntry* entry) {
    if (entry->type == kSettingInteger) {
        char buffer[16];
        snprintf(buffer, sizeof(buffer), "%x", static_cast<unsigned>(entry->value.integer));
        return buffer;
    }
    return TextForFile(rtlGetStringOrEmpty(entry->value.string));
}

void AddSettingNode(mxml_node_t* root, const std::string& name, const std::string& text) {
    mxml_node_t* node = mxmlNewElement(root, kSettingElement);
    mxmlElementSetAttr(node, kNameAttribute, name.c_str());
    mxmlNewOpaque(node, text.c_str());
}

mxml_node_t* BuildTree() {
    mxml_node_t* root = mxmlNewElement(MXML_NO_PARENT, kRootElement);
    if (!root) return nullptr;
    rtlAcquireQueuedLockShared(&g_store.lock);
    for (PCWSTR name : g_store.order) {
        if (const SettingEntry* entry = FindEntry(name)) AddSettingNode(root, TextForFile(name), EntryText(entry));
    }
    if (PMX_LIST list = g_store.unknownKeys) {
        for (ULONG i = 0; i < list->Count; i++) {
            auto* key = static_cast<UnknownKey*>(list->Items[i]);
            AddSettingNode(root, TextForFile(key->name), TextForFile(rtlGetStringOrEmpty(key->value)));
        }
    }
    rtlReleaseQueuedLockShared(&g_store.lock);
    return root;
}

void CreateParentFolder(PCWSTR path) {
    ULONG nameIndex = 0;
    PMX_STRING full = klrtlGetFullPath(path, &nameIndex);
    if (!full) return;
    if (nameIndex != static_cast<ULONG>(-1) && nameIndex > 0) {
        std::wstring folder(full->Buffer, nameIndex);
        SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    }
    ObrtlDereferenceObject(full);
}

bool WriteTree(mxml_node_t* tree, PCWSTR path) {
    HANDLE file =
        CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    mxmlSetWrapMargin(0);
    bool written = rtlXmlSaveHandle(tree, file, SaveWhitespace) == 0;
    written = FlushFileBuffers(file) && written;
    CloseHandle(file);
    return written;
}

bool DataFileExists(PCWSTR suffix) {
    PMX_STRING path = klrtlGetKnownLocation(kAppDataFolder, suffix);
    bool exists = path && fsFileExists(path->Buffer);
    ObrtlDereferenceObject(path);
    return exists;
}

INT32 QueryInteger(PCWSTR name, bool* found) {
    rtlAcquireQueuedLockShared(&g_store.lock);
    SettingEntry* entry = FindEntry(name);
    *found = entry && entry->type == kSettingInteger;
    INT32 value = *found ? entry->value.integer : 0;
    rtlReleaseQueuedLockShared(&g_store.lock);
    return value;
}

}  // namespace

void cfgAddEntry(SettingType type, PCWSTR name, PCWSTR defaultText) {
    EnsureStore();
    if (!g_store.table || !name) return;
    SettingEntry entry{};
    entry.type = type;
    entry.name = name;
    entry.defaultText = rtlCreateString(defaultText ? defaultText : L"");
    if (!entry.defaultText) return;
    ParseValue(&entry, entry.defaultText);
    rtlAcquireQueuedLockExclusive(&g_store.lock);
    bool added = rtlAddEntryHashtable(g_store.table, &entry) != nullptr;
    if (added) g_store.order.push_back(name);
    rtlReleaseQueuedLockExclusive(&g_store.lock);
    if (!added) {
        ClearValue(&entry);
        ObrtlDereferenceObject(entry.defaultText);
    }
}

void cfgAddString(PCWSTR name, PCWSTR defaultText) { cfgAddEntry(kSettingString, name, defaultText); }
void cfgAddInteger(PCWSTR name, PCWSTR defaultText) { cfgAddEntry(kSettingInteger, name, defaultText); }

void cfgInitialize() {
    EnsureStore();
    if (!rtlBeginInitOnce(&g_initializeOnce)) return;
    cfgAddInteger(L"ReplaceTaskMgr", L"0");
    cfgAddInteger(L"BootAtWindowsStartup", L"0");
    cfgAddInteger(L"TopMostWindow", L"0");
    cfgAddInteger(L"UpdateInterval", L"1000");
    cfgAddInteger(L"EnableFilemon", L"1");
    cfgAddInteger(L"AutoDefense", L"1");
    cfgAddInteger(L"DefenseTip", L"1");
    cfgAddString(L"FilemonFilter",
                 L"user.db;msgex.db;.pst;.reg;.clp;.ost;.eml;.wab;.jpg;.gif;.doc;.pps;.ppt;.txt;.xls;Desktop");
    cfgAddString(L"Theme", L"blue");
    rtlfEndInitOnce(&g_initializeOnce);

    PMX_STRING path = cfgGetConfigFilePath();
    if (path) {
        if (cfgLoadFile(path->Buffer) == kConfigFileCorrupt) DeleteFileW(path->Buffer);
        ObrtlDereferenceObject(path);
    }
}

void cfgSave() {
    PMX_STRING path = cfgGetConfigFilePath();
    if (!path) return;
    cfgSaveFile(path->Buffer);
    ObrtlDereferenceObject(path);
}

PMX_STRING cfgGetConfigFilePath() { return klrtlGetKnownLocation(kAppDataFolder, kConfigFileSuffix); }

bool cfgDataFilesExist() { return DataFileExists(kConfigFileSuffix) || DataFileExists(kTraceDatabaseSuffix); }

NTSTATUS cfgLoadFile(PCWSTR path) {
    EnsureStore();
    rtlAcquireQueuedLockExclusive(&g_store.lock);
    FreeUnknownKeys();
    rtlReleaseQueuedLockExclusive(&g_store.lock);

    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return kConfigFileCorrupt;
    mxmlSetErrorCallback(IgnoreXmlError);
    mxml_node_t* tree = rtlXmlLoadHandle(nullptr, file, LoadAsOpaque);
    CloseHandle(file);
    mxml_node_t* root = DocumentElement(tree);
    if (!root || !mxmlGetFirstChild(root)) {
        mxmlDelete(tree);
        return kConfigFileCorrupt;
    }
    for (mxml_node_t* node = mxmlGetFirstChild(root); node; node = mxmlGetNextSibling(node)) {
        PMX_STRING key = nullptr;
        PMX_STRING value = nullptr;
        if (!ReadSettingElement(node, &key, &value)) continue;
        ApplySetting(key, value);
        ObrtlDereferenceObject(key);
        ObrtlDereferenceObject(value);
    }
    mxmlDelete(tree);
    return 0;
}

NTSTATUS cfgSaveFile(PCWSTR path) {
    EnsureStore();
    mxml_node_t* tree = BuildTree();
    if (!tree) return 0;
    CreateParentFolder(path);
    // The new text replaces the old file only once it is wholly on disk.
    std::wstring temporary = std::wstring(path) + L".tmp";
    if (WriteTree(tree, temporary.c_str())) {
        if (!MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            DeleteFileW(temporary.c_str());
        }
    } else {
        DeleteFileW(temporary.c_str());
    }
    mxmlDelete(tree);
    return 0;
}

INT32 cfgQueryInteger(PCWSTR name) {
    bool found = false;
    INT32 value = QueryInteger(name, &found);
    if (!found) RaiseNotFound();
    return value;
}

PMX_STRING cfgQueryString(PCWSTR name) {
    rtlAcquireQueuedLockShared(&g_store.lock);
    SettingEntry* entry = FindEntry(name);
    bool found = entry && entry->type == kSettingString;
    PMX_STRING value = nullptr;
    if (found) {
        value = entry->value.string ? static_cast<PMX_STRING>(ObrtlReferenceObject(entry->value.string))
                                    : rtlCreateString(L"");
    }
    rtlReleaseQueuedLockShared(&g_store.lock);
    if (!found) {
        RaiseNotFound();
        value = rtlCreateString(L"");
    }
    return value;
}

void cfgSetInteger(PCWSTR name, INT32 value) {
    rtlAcquireQueuedLockExclusive(&g_store.lock);
    SettingEntry* entry = FindEntry(name);
    if (entry && entry->type == kSettingInteger) entry->value.integer = value;
    rtlReleaseQueuedLockExclusive(&g_store.lock);
    if (!entry) RaiseNotFound();
}
