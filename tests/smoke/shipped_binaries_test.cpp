// The binaries a user copies carry no debug information: each is far below the size up to which
// the global scan submits a file, and the build keeps its debug file, stamped as it is.
#include <gtest/gtest.h>
#include <pe_file.h>
#include <windows.h>

#include "cloud/global_scan_rules.h"

namespace {

const wchar_t* const kShipped[] = {L"Torvane.exe",  L"Mobrelix.dll", L"Kelbrycore.dll", L"Kelbrynet.dll",
                                   L"Brannock.dll", L"CrashRpt.dll", L"skins.dll"};

// A binary with its debug information is ten times or more the size of one without.
constexpr UINT64 kLeanBytes = 8ull * 1024 * 1024;

UINT64 FileBytes(const std::wstring& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<UINT64>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

TEST(SmokeShippedBinaries, LeanWithTheirDebugFilesKeptApart) {
    for (const wchar_t* name : kShipped) {
        SCOPED_TRACE(testing::Message() << "binary " << name);
        const std::wstring path = ProgramFolder() + name;
        const UINT64 bytes = FileBytes(path);
        ASSERT_GT(bytes, 0u) << "missing from the bin folder";
        EXPECT_LT(bytes, kLeanBytes);
        EXPECT_FALSE(IsOverUploadLimit(bytes));
        PeStamp shipped = ReadPeStamp(path), debug = ReadPeStamp(DebugFileOf(name));
        ASSERT_TRUE(shipped.read);
        ASSERT_TRUE(debug.read) << "no debug file in the build's debug folder";
        EXPECT_EQ(debug.timeDateStamp, shipped.timeDateStamp);
        EXPECT_GT(FileBytes(DebugFileOf(name)), bytes) << "the debug file holds no debug information";
    }
}

}  // namespace
