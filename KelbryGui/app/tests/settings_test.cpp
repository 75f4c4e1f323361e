#include "app/settings.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

namespace {

const char kDefaultsText[] =
    "<configs>\n"
    "  <config name=\"ReplaceTaskMgr\">0</config>\n"
    "  <config name=\"BootAtWindowsStartup\">0</config>\n"
    "  <config name=\"TopMostWindow\">0</config>\n"
    "  <config name=\"UpdateInterval\">1000</config>\n"
    "  <config name=\"EnableFilemon\">1</config>\n"
    "  <config name=\"AutoDefense\">1</config>\n"
    "  <config name=\"DefenseTip\">1</config>\n"
    "  <config name=\"FilemonFilter\">user.db;msgex.db;.pst;.reg;.clp;.ost;.eml;.wab;.jpg;.gif;.doc;.pps;.ppt;"
    ".txt;.xls;Desktop</config>\n"
    "  <config name=\"Theme\">blue</config>\n"
    "</configs>\n";

std::wstring AppDataFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, 0, folder);
    return std::wstring(folder) + L"\\Torvane\\" + name;
}

std::wstring TempFile(const wchar_t* name) {
    wchar_t folder[MAX_PATH];
    GetTempPathW(MAX_PATH, folder);
    return std::wstring(folder) + L"torvane-settings-test\\" + name;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    std::wstring folder = path.substr(0, path.find_last_of(L'\\'));
    SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::string ReadBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "(missing)";
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return bytes;
}

std::wstring QueryText(const wchar_t* name) {
    PMX_STRING value = cfgQueryString(name);
    std::wstring text = rtlGetStringOrEmpty(value);
    ObrtlDereferenceObject(value);
    return text;
}

// What the program's first start sees: a config.xml that is not XML (a crash of an older
// version, a stray editor) in the application-data folder. Runs before every test.
struct StartupRecord {
    bool dataFilesBefore = true;
    bool traceDatabaseCounts = false;
    bool corruptFileDeleted = false;
    INT32 autoDefense = -1;
    std::wstring theme;
};
StartupRecord g_startup;

class FirstStart : public ::testing::Environment {
public:
    void SetUp() override {
        std::wstring config = AppDataFile(L"config.xml");
        std::wstring trace = AppDataFile(L"filetrace.db");
        DeleteFileW(config.c_str());
        DeleteFileW(trace.c_str());
        g_startup.dataFilesBefore = cfgDataFilesExist();
        WriteBytes(trace, "x");
        g_startup.traceDatabaseCounts = cfgDataFilesExist();
        DeleteFileW(trace.c_str());

        WriteBytes(config, "this is no XML <<<");
        cfgInitialize();
        g_startup.corruptFileDeleted = !Exists(config);
        g_startup.autoDefense = cfgQueryInteger(L"AutoDefense");
        g_startup.theme = QueryText(L"Theme");
    }
};
const auto* const g_firstStart = ::testing::AddGlobalTestEnvironment(new FirstStart);

// Puts every setting back to its default and forgets unknown keys.
void LoadDefaults() {
    std::wstring path = TempFile(L"defaults.xml");
    WriteBytes(path, kDefaultsText);
    ASSERT_EQ(cfgLoadFile(path.c_str()), 0);
}

TEST(GuiSettings, FirstStartDeletesAnUnreadableFileAndSavesTheDefaults) {
    EXPECT_FALSE(g_startup.dataFilesBefore);
    EXPECT_TRUE(g_startup.traceDatabaseCounts);
    EXPECT_TRUE(g_startup.corruptFileDeleted);
    EXPECT_EQ(g_startup.autoDefense, 1);
    EXPECT_EQ(g_startup.theme, L"blue");
    EXPECT_EQ(cfgQueryInteger(L"UpdateInterval"), 0x1000);

    LoadDefaults();
    cfgSave();
    std::wstring config = AppDataFile(L"config.xml");
    EXPECT_EQ(ReadBytes(config), kDefaultsText);
    EXPECT_FALSE(Exists(config + L".tmp"));
    EXPECT_TRUE(cfgDataFilesExist());
}

TEST(GuiSettings, UnreadableFilesReportCorruptAndChangeNothing) {
    const struct {
        const char* name;
        const char* bytes;  // nullptr: no file at all
    } cases[] = {
        {"missing", nullptr},
        {"empty", ""},
        {"not xml", "AutoDefense=0"},
        {"root without children", "<configs/>"},
        {"bad utf-8", "<configs><config name=\"Theme\">\xB0\xA1</config></configs>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LoadDefaults();
        cfgSetInteger(L"AutoDefense", 7);
        std::wstring path = TempFile(L"corrupt.xml");
        DeleteFileW(path.c_str());
        if (c.bytes) WriteBytes(path, c.bytes);
        EXPECT_EQ(cfgLoadFile(path.c_str()), kConfigFileCorrupt);
        EXPECT_EQ(cfgQueryInteger(L"AutoDefense"), 7);
        EXPECT_EQ(QueryText(L"Theme"), L"blue");
    }
}

TEST(GuiSettings, ValuesParseAsTheirTypeOrFallBackToTheDefault) {
    LoadDefaults();
    std::wstring path = TempFile(L"values.xml");
    WriteBytes(path,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<settings>\n"
               "<config name=\"AutoDefense\">not hex</config>\n"
               "<config NAME=\"DefenseTip\">0</config>\n"
               "<config name=\"UpdateInterval\">FFFFFFFF</config>\n"
               "<config name=\"TopMostWindow\"></config>\n"
               "<config name=\"ReplaceTaskMgr\">0x1</config>\n"
               "<config name=\"BootAtWindowsStartup\"> 1</config>\n"
               "<option name=\"Theme\">  dark &amp; light </option>\n"
               "<config title=\"EnableFilemon\" name=\"EnableFilemon\">0</config>\n"
               "</settings>\n");
    ASSERT_EQ(cfgLoadFile(path.c_str()), 0);
    EXPECT_EQ(cfgQueryInteger(L"AutoDefense"), 1);  // not hexadecimal: default
    EXPECT_EQ(cfgQueryInteger(L"DefenseTip"), 0);   // attribute name without regard to case
    EXPECT_EQ(cfgQueryInteger(L"UpdateInterval"), -1);
    EXPECT_EQ(cfgQueryInteger(L"TopMostWindow"), 0);  // empty: default
    EXPECT_EQ(cfgQueryInteger(L"ReplaceTaskMgr"), 1);
    EXPECT_EQ(cfgQueryInteger(L"BootAtWindowsStartup"), 0);  // white space does not parse
    EXPECT_EQ(QueryText(L"Theme"), L"  dark & light ");      // any element name, text kept whole
    EXPECT_EQ(cfgQueryInteger(L"EnableFilemon"), 1);         // first attribute is not "name"

    std::wstring saved = TempFile(L"values-saved.xml");
    ASSERT_EQ(cfgSaveFile(saved.c_str()), 0);
    std::string text = ReadBytes(saved);
    EXPECT_NE(text.find("  <config name=\"UpdateInterval\">ffffffff</config>\n"), std::string::npos);
    EXPECT_NE(text.find("  <config name=\"Theme\">  dark &amp; light </config>\n"), std::string::npos);
    EXPECT_NE(text.find("  <config name=\"DefenseTip\">0</config>\n"), std::string::npos);
}

TEST(GuiSettings, UnknownKeysSurviveSaveAndReloadInReadOrder) {
    LoadDefaults();
    std::wstring path = TempFile(L"unknown.xml");
    WriteBytes(path,
               "<configs>\n"
               "  <config name=\"FontName\">\xE5\xAE\x8B\xE4\xBD\x93</config>\n"  // 宋体
               "  <config name=\"autodefense\">0</config>\n"
               "  <config name=\"Theme\">blue</config>\n"
               "  <config name=\"FontName\">second</config>\n"
               "  <config name=\"Window&lt;Pos&gt;\">1,2</config>\n"
               "  <config name=\"\xE5\xAD\x97\xE5\x8F\xB7\">12</config>\n"  // 字号
               "</configs>\n");
    ASSERT_EQ(cfgLoadFile(path.c_str()), 0);
    EXPECT_EQ(cfgQueryInteger(L"AutoDefense"), 1);  // names of settings are case-sensitive

    std::wstring saved = TempFile(L"unknown-saved.xml");
    ASSERT_EQ(cfgSaveFile(saved.c_str()), 0);
    std::string expected(kDefaultsText, sizeof(kDefaultsText) - 1 - std::string("</configs>\n").size());
    expected +=
        "  <config name=\"FontName\">\xE5\xAE\x8B\xE4\xBD\x93</config>\n"
        "  <config name=\"autodefense\">0</config>\n"
        "  <config name=\"FontName\">second</config>\n"
        "  <config name=\"Window&lt;Pos&gt;\">1,2</config>\n"
        "  <config name=\"\xE5\xAD\x97\xE5\x8F\xB7\">12</config>\n"
        "</configs>\n";
    EXPECT_EQ(ReadBytes(saved), expected);

    // Loading the saved file and saving again gives the same bytes: nothing is lost or doubled.
    ASSERT_EQ(cfgLoadFile(saved.c_str()), 0);
    std::wstring again = TempFile(L"unknown-again.xml");
    ASSERT_EQ(cfgSaveFile(again.c_str()), 0);
    EXPECT_EQ(ReadBytes(again), expected);
}

TEST(GuiSettings, SavingCreatesTheFolderAndReplacesTheOldFileWhole) {
    LoadDefaults();
    std::wstring folder = TempFile(L"new folder");
    std::wstring path = folder + L"\\config.xml";
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
    cfgSetInteger(L"AutoDefense", 0);
    ASSERT_EQ(cfgSaveFile(path.c_str()), 0);
    EXPECT_NE(ReadBytes(path).find(">0</config>\n  <config name=\"DefenseTip\""), std::string::npos);

    // A save that cannot replace the file leaves the old one as it was.
    std::string before = ReadBytes(path);
    HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    cfgSetInteger(L"AutoDefense", 1);
    EXPECT_EQ(cfgSaveFile(path.c_str()), 0);
    CloseHandle(held);
    EXPECT_EQ(ReadBytes(path), before);
    EXPECT_FALSE(Exists(path + L".tmp"));

    ASSERT_EQ(cfgSaveFile(path.c_str()), 0);
    EXPECT_EQ(ReadBytes(path), kDefaultsText);
}

// Records the structured exceptions raised by the store and lets the caller go on.
DWORD g_raised = 0;
LONG CALLBACK CatchNotFound(EXCEPTION_POINTERS* info) {
    if (info->ExceptionRecord->ExceptionCode != kSettingNotFound) return EXCEPTION_CONTINUE_SEARCH;
    g_raised = info->ExceptionRecord->ExceptionCode;
    EXPECT_EQ(info->ExceptionRecord->NumberParameters, 0u);
    return EXCEPTION_CONTINUE_EXECUTION;
}

TEST(GuiSettings, UnregisteredNamesAndWrongTypesRaiseNotFound) {
    LoadDefaults();
    PVOID handler = AddVectoredExceptionHandler(1, CatchNotFound);
    const struct {
        const char* what;
        void (*call)();
    } cases[] = {
        {"query integer of unknown", [] { cfgQueryInteger(L"NoSuchSetting"); }},
        {"query integer of string", [] { cfgQueryInteger(L"Theme"); }},
        {"query string of integer", [] { ObrtlDereferenceObject(cfgQueryString(L"AutoDefense")); }},
        {"query with other case", [] { cfgQueryInteger(L"autodefense"); }},
        {"set unknown", [] { cfgSetInteger(L"NoSuchSetting", 1); }},
    };
    for (const auto& c : cases) {
        g_raised = 0;
        c.call();
        EXPECT_EQ(g_raised, kSettingNotFound) << c.what;
    }
    // An integer set on a string setting changes nothing and raises nothing.
    g_raised = 0;
    cfgSetInteger(L"Theme", 5);
    EXPECT_EQ(g_raised, 0u);
    RemoveVectoredExceptionHandler(handler);
    EXPECT_EQ(QueryText(L"Theme"), L"blue");
}

}  // namespace
