// Mapped images, image-path resolution, file digests and the constant texts.
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <shlobj.h>

#include "image_path.h"
#include "internal.h"
#include "mapped_image.h"

namespace kc::test {
namespace {

std::wstring TempFile(const wchar_t* name) {
    WCHAR dir[MAX_PATH];
    GetTempPathW(MAX_PATH, dir);
    return std::wstring(dir) + L"kelbrycore-" + std::to_wstring(GetCurrentProcessId()) + L"-" + name;
}

void WriteFile(const std::wstring& path, const std::vector<BYTE>& bytes) {
    HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    if (!bytes.empty()) ::WriteFile(f, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
    CloseHandle(f);
}

std::vector<BYTE> ReadFile(const std::wstring& path) {
    std::vector<BYTE> bytes;
    HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) return bytes;
    LARGE_INTEGER size;
    GetFileSizeEx(f, &size);
    bytes.resize((size_t)size.QuadPart);
    DWORD read = 0;
    ::ReadFile(f, bytes.data(), (DWORD)bytes.size(), &read, nullptr);
    bytes.resize(read);
    CloseHandle(f);
    return bytes;
}

std::wstring OwnPath() {
    WCHAR path[MAX_PATH];
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return path;
}

// A minimal 32-bit image: DOS header, NT headers, one section header.
std::vector<BYTE> TinyPe32() {
    std::vector<BYTE> b(0x200, 0);
    auto* dos = (IMAGE_DOS_HEADER*)b.data();
    dos->e_magic = IMAGE_DOS_SIGNATURE;
    dos->e_lfanew = 0x40;
    auto* nt = (IMAGE_NT_HEADERS32*)(b.data() + 0x40);
    nt->Signature = IMAGE_NT_SIGNATURE;
    nt->FileHeader.Machine = IMAGE_FILE_MACHINE_I386;
    nt->FileHeader.NumberOfSections = 1;
    nt->FileHeader.TimeDateStamp = 0x5F000000;
    nt->FileHeader.SizeOfOptionalHeader = sizeof(IMAGE_OPTIONAL_HEADER32);
    nt->FileHeader.Characteristics = IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_32BIT_MACHINE;
    nt->OptionalHeader.Magic = IMAGE_NT_OPTIONAL_HDR32_MAGIC;
    nt->OptionalHeader.Subsystem = IMAGE_SUBSYSTEM_WINDOWS_GUI;
    nt->OptionalHeader.CheckSum = 0xBEEF;
    nt->OptionalHeader.SizeOfImage = 0x2000;
    nt->OptionalHeader.ImageBase = 0x400000;
    nt->OptionalHeader.NumberOfRvaAndSizes = IMAGE_NUMBEROF_DIRECTORY_ENTRIES;
    auto* section = IMAGE_FIRST_SECTION(nt);
    memcpy(section->Name, ".text", 5);
    return b;
}

TEST(KelbrycoreMappedImage, ReadsThe64BitTestProgram) {
    KL_MAPPED_IMAGE image;
    ASSERT_EQ(klLoadMappedImage(OwnPath().c_str(), nullptr, TRUE, &image), 0);
    EXPECT_EQ(image.Magic, IMAGE_NT_OPTIONAL_HDR64_MAGIC);
    EXPECT_EQ(image.Machine, IMAGE_FILE_MACHINE_AMD64);
    EXPECT_EQ(image.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI);
    EXPECT_EQ((PUCHAR)image.NtHeaders, image.ViewBase + ((IMAGE_DOS_HEADER*)image.ViewBase)->e_lfanew);
    EXPECT_GT(image.NumberOfSections, 0);
    EXPECT_EQ(klUnloadMappedImage(&image), 0);
}

TEST(KelbrycoreMappedImage, ReadsA32BitImageFromItsFile) {
    std::wstring path = TempFile(L"tiny32.exe");
    WriteFile(path, TinyPe32());
    KL_MAPPED_IMAGE image;
    ASSERT_EQ(klLoadMappedImage(path.c_str(), nullptr, TRUE, &image), 0);
    EXPECT_EQ(image.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);
    EXPECT_EQ(image.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_EQ(image.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
    EXPECT_EQ(image.CheckSum, 0xBEEFu);
    EXPECT_EQ(image.TimeDateStamp, 0x5F000000u);
    EXPECT_EQ(image.ImageBase, 0x400000u);
    EXPECT_EQ(memcmp(image.Sections[0].Name, ".text", 5), 0);
    klUnloadMappedImage(&image);
    DeleteFileW(path.c_str());
}

TEST(KelbrycoreMappedImage, RefusesHeadersThatLieOrAreCutShort) {
    const std::vector<BYTE> program = ReadFile(OwnPath());
    ASSERT_GT(program.size(), 4096u);
    struct Case {
        const char* Name;
        std::function<std::vector<BYTE>()> Bytes;
    };
    auto mutated = [](std::function<void(std::vector<BYTE>&)> change) {
        return [change] {
            std::vector<BYTE> b = TinyPe32();
            change(b);
            return b;
        };
    };
    auto nt = [](std::vector<BYTE>& b) { return (IMAGE_NT_HEADERS32*)(b.data() + 0x40); };
    const Case cases[] = {
        {"empty file", [] { return std::vector<BYTE>(); }},
        {"shorter than the DOS header", [&] { return std::vector<BYTE>(program.begin(), program.begin() + 40); }},
        {"real program cut inside its NT headers",
         [&] { return std::vector<BYTE>(program.begin(), program.begin() + 0xA0); }},
        {"real program cut inside its section table",
         [&] { return std::vector<BYTE>(program.begin(), program.begin() + 0x190); }},
        {"no MZ signature", mutated([](std::vector<BYTE>& b) { b[0] = 'X'; })},
        {"e_lfanew past the end",
         mutated([](std::vector<BYTE>& b) { ((IMAGE_DOS_HEADER*)b.data())->e_lfanew = 0x7FFFFFF0; })},
        {"negative e_lfanew", mutated([](std::vector<BYTE>& b) { ((IMAGE_DOS_HEADER*)b.data())->e_lfanew = -8; })},
        {"no PE signature", mutated([&](std::vector<BYTE>& b) { nt(b)->Signature = 0; })},
        {"optional header larger than the file",
         mutated([&](std::vector<BYTE>& b) { nt(b)->FileHeader.SizeOfOptionalHeader = 0xFFFF; })},
        {"optional header too small",
         mutated([&](std::vector<BYTE>& b) { nt(b)->FileHeader.SizeOfOptionalHeader = 16; })},
        {"unknown optional-header magic", mutated([&](std::vector<BYTE>& b) { nt(b)->OptionalHeader.Magic = 0x107; })},
        {"more sections than the file holds",
         mutated([&](std::vector<BYTE>& b) { nt(b)->FileHeader.NumberOfSections = 0xFFFF; })},
    };
    std::wstring path = TempFile(L"bad.exe");
    for (const Case& c : cases) {
        std::vector<BYTE> bytes = c.Bytes();
        WriteFile(path, bytes);
        KL_MAPPED_IMAGE image;
        EXPECT_LT(klLoadMappedImage(path.c_str(), nullptr, TRUE, &image), 0) << c.Name;
        EXPECT_EQ(image.ViewBase, nullptr) << c.Name;
        // The parser alone, on a buffer exactly as long as the bytes, reads nothing beyond them.
        if (!bytes.empty()) {
            std::vector<BYTE> exact(bytes);
            KL_MAPPED_IMAGE parsed = {};
            EXPECT_LT(ParseImageHeaders(exact.data(), exact.size(), &parsed), 0) << c.Name;
        }
    }
    DeleteFileW(path.c_str());
    KL_MAPPED_IMAGE image;
    EXPECT_LT(klLoadMappedImage(L"C:\\no\\such\\file.exe", nullptr, TRUE, &image), 0);
}

TEST(KelbrycoreImagePath, ResolvesConfiguredPathsToFiles) {
    const std::set<std::wstring> existing = {L"C:\\windows\\system32\\svchost.exe",
                                             L"C:\\Program Files\\My App\\app.exe"};
    ImagePathContext context{L"C:\\windows", [&](const std::wstring& p) { return existing.count(p) > 0; }};
    struct Case {
        const wchar_t* Raw;
        bool Driver;
        const wchar_t* Name;
        const wchar_t* Expected;
    } cases[] = {
        {L"\\SystemRoot\\System32\\drivers\\null.sys", true, L"null", L"C:\\windows\\System32\\drivers\\null.sys"},
        {L"System32\\drivers\\acpi.sys", true, L"acpi", L"C:\\windows\\System32\\drivers\\acpi.sys"},
        {L"system32\\DRIVERS\\x.sys", true, L"x", L"C:\\windows\\system32\\DRIVERS\\x.sys"},
        {L"\\??\\C:\\drv\\x.sys", true, L"x", L"C:\\drv\\x.sys"},
        {L"\\\\?\\C:\\drv\\y.sys", true, L"y", L"C:\\drv\\y.sys"},
        {L"%SystemRoot%\\system32\\z.sys", true, L"z", L"C:\\windows\\system32\\z.sys"},
        {L"", true, L"beep", L"C:\\windows\\System32\\drivers\\beep.sys"},
        {L"", false, L"svc", L""},
        {L"\"C:\\Program Files\\My App\\app.exe\" -service", false, L"app", L"C:\\Program Files\\My App\\app.exe"},
        {L"C:\\Program Files\\My App\\app.exe -k x", false, L"app", L"C:\\Program Files\\My App\\app.exe"},
        {L"C:\\windows\\system32\\svchost.exe -k netsvcs", false, L"s", L"C:\\windows\\system32\\svchost.exe"},
        {L"C:\\Tools\\missing.exe /flag", false, L"m", L"C:\\Tools\\missing.exe"},
        {L"  C:\\drv\\padded.sys  ", true, L"p", L"C:\\drv\\padded.sys"},
        {L"\"\"", false, L"q", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NormalizeImagePath(c.Raw, c.Driver, c.Name, context), std::wstring(c.Expected))
            << "case " << (&c - cases);
}

TEST(KelbrycoreFiles, DigestsAFileInOnePass) {
    std::wstring path = TempFile(L"abc.txt");
    WriteFile(path, {'a', 'b', 'c'});
    UCHAR md5[16], sha1[20];
    ULONG64 size = 0;
    ASSERT_EQ(klrtlMd5File(path.c_str(), md5, sha1, &size), 0);
    EXPECT_EQ(size, 3u);
    PMX_STRING m = rtlBufferToHexString(md5, 16), s = rtlBufferToHexString(sha1, 20);
    EXPECT_STREQ(rtlGetString(m), L"900150983cd24fb0d6963f7d28e17f72");
    EXPECT_STREQ(rtlGetString(s), L"a9993e364706816aba3e25717850c26c9cd0d89d");
    ObrtlDereferenceObject(m);
    ObrtlDereferenceObject(s);
    DeleteFileW(path.c_str());
    EXPECT_LT(klrtlMd5File(path.c_str(), md5, sha1, &size), 0);
}

TEST(KelbrycoreFiles, PathHelpers) {
    struct {
        const wchar_t* Path;
        const wchar_t* Base;
    } bases[] = {{L"C:\\a\\b.exe", L"b.exe"}, {L"b.exe", L"b.exe"}, {L"C:/x/y.dll", L"y.dll"}, {L"C:\\dir\\", L""}};
    for (auto& b : bases) {
        PMX_STRING s = klrtlGetBaseName(b.Path);
        EXPECT_STREQ(rtlGetStringOrEmpty(s), b.Base);
        ObrtlDereferenceObject(s);
    }
    PMX_STRING dir = klrtlGetApplicationDirectory();
    ASSERT_NE(dir, nullptr);
    std::wstring d(rtlGetString(dir));
    EXPECT_EQ(d.back(), L'\\');
    EXPECT_EQ(OwnPath().rfind(d, 0), 0u);
    ObrtlDereferenceObject(dir);

    ULONG index = 0;
    PMX_STRING full = klrtlGetFullPath(L"C:\\x\\..\\y\\config.xml", &index);
    EXPECT_STREQ(rtlGetString(full), L"C:\\y\\config.xml");
    EXPECT_EQ(index, 5u);
    ObrtlDereferenceObject(full);

    PMX_STRING appData = klrtlGetKnownLocation(CSIDL_APPDATA, L"\\Torvane\\filetrace.db");
    ASSERT_NE(appData, nullptr);
    EXPECT_NE(std::wstring(rtlGetString(appData)).find(L":\\"), std::wstring::npos);
    EXPECT_NE(std::wstring(rtlGetString(appData)).find(L"\\Torvane\\filetrace.db"), std::wstring::npos);
    ObrtlDereferenceObject(appData);

    EXPECT_TRUE(fsFileExists(OwnPath().c_str()));
    EXPECT_FALSE(fsFileExists(d.c_str()));  // a folder is not a file
    EXPECT_FALSE(fsFileExists(L"C:\\no\\such\\file"));
    EXPECT_FALSE(fsFileExists(nullptr));
}

TEST(KelbrycoreTexts, ConstantTextsOfTheNumbers) {
    EXPECT_STREQ(exGetProtocolTypeName(EX_PROTOCOL_TCP4), L"TCP");
    EXPECT_STREQ(exGetProtocolTypeName(EX_PROTOCOL_TCP6), L"TCP");
    EXPECT_STREQ(exGetProtocolTypeName(EX_PROTOCOL_UDP6), L"UDP");
    EXPECT_STREQ(exGetTcpStateName(2), L"LISTENING");
    EXPECT_STREQ(exGetTcpStateName(0), L"");
    EXPECT_STREQ(exGetTcpStateName(99), L"未知");
    EXPECT_STREQ(svcGetServiceStateString(SERVICE_RUNNING), L"运行");
    EXPECT_STREQ(svcGetServiceStateString(SERVICE_STOPPED), L"停止");
    EXPECT_STREQ(svcGetServiceStateString(42), L"未知");
    EXPECT_STREQ(svcGetServiceTypeString(SERVICE_KERNEL_DRIVER), L"内核驱动");
    EXPECT_STREQ(svcGetServiceTypeString(SERVICE_WIN32_SHARE_PROCESS | SERVICE_INTERACTIVE_PROCESS), L"共享进程");
    EXPECT_STREQ(svcGetServiceStartTypeString(SERVICE_DISABLED), L"禁用");
    EXPECT_STREQ(svcGetServiceStartTypeString(9), L"未知");
}

}  // namespace
}  // namespace kc::test
