#include "shell/usage_stats.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Field offsets of the packed record, as the statistics message carries them.
constexpr size_t kIdentifierAt = 0;
// The offsets add up without padding: 33 characters of 2 bytes end at 66, the action at 70, the
// time at 78, 260 version characters at 598, the launch mode at 602 and the run time at 610.
constexpr size_t kActionAt = 66;
constexpr size_t kTimeAt = 70;
constexpr size_t kVersionAt = 78;
constexpr size_t kLaunchModeAt = 598;
constexpr size_t kRunTimeAt = 602;

template <typename T>
T ReadAt(const BYTE* bytes, size_t offset) {
    // Copying avoids a misaligned read, since the 8-byte time starts at offset 70.
    T value;
    memcpy(&value, bytes + offset, sizeof(value));
    return value;
}

std::wstring TextAt(const BYTE* bytes, size_t offset, size_t units) {
    std::wstring text(units, L'\0');
    memcpy(&text[0], bytes + offset, units * sizeof(WCHAR));
    return text.substr(0, text.find(L'\0'));
}

TEST(GuiUsageStats, RecordIsFilledFieldByFieldAndZeroElsewhere) {
    static_assert(sizeof(InstallBehaviorRecord) == 610, "record size");
    BYTE bytes[sizeof(InstallBehaviorRecord)];
    memset(bytes, 0xCC, sizeof(bytes));
    UINT64 before = CurrentUnixTime();
    FillInstallBehaviorRecord(reinterpret_cast<InstallBehaviorRecord*>(bytes), kStatisticsIdentifier, kUsageExit, 4,
                              0x123456789ULL);
    UINT64 after = CurrentUnixTime();

    EXPECT_EQ(TextAt(bytes, kIdentifierAt, 33), kStatisticsIdentifier);
    EXPECT_EQ(wcslen(kStatisticsIdentifier), 32u);
    EXPECT_EQ(wcsspn(kStatisticsIdentifier, L"0123456789"), 32u);
    EXPECT_EQ(ReadAt<UINT32>(bytes, kActionAt), 32u);
    UINT64 time = ReadAt<UINT64>(bytes, kTimeAt);
    EXPECT_GE(time, before);
    EXPECT_LE(time, after);
    EXPECT_GT(time, 1700000000u);  // seconds since 1970, not a FILETIME
    std::wstring version = TextAt(bytes, kVersionAt, 260);
    EXPECT_EQ(version, L"" TORVANE_EXPECTED_VERSION);
    EXPECT_EQ(ReadAt<UINT32>(bytes, kLaunchModeAt), 4u);
    EXPECT_EQ(ReadAt<UINT64>(bytes, kRunTimeAt), 0x123456789ULL);

    // Every byte that no field text covers is zero.
    std::vector<bool> covered(sizeof(bytes), false);
    auto cover = [&](size_t at, size_t count) {
        for (size_t i = 0; i < count; i++) covered[at + i] = true;
    };
    cover(kIdentifierAt, 32 * 2);
    cover(kActionAt, 4);
    cover(kTimeAt, 8);
    cover(kVersionAt, version.size() * 2);
    cover(kLaunchModeAt, 4);
    cover(kRunTimeAt, 8);
    for (size_t i = 0; i < sizeof(bytes); i++) {
        if (!covered[i]) {
            EXPECT_EQ(bytes[i], 0) << "byte " << i;
        }
    }
}

}  // namespace
