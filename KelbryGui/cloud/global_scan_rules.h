// What the global scan makes of a traced file: its row texts, its scan status and level codes,
// and the figures of the pages (estimate, progress, system-version shares). Plain values in and
// out, so that the view and its tests share one set of rules.
#pragma once
#include <windows.h>
#include <brannock/brannock.h>
#include "cloud/file_list_ctrl.h"
#include "cloud/global_format.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

// Scan status codes (column 9).
namespace scan_status {
constexpr const wchar_t* kNotScanned = L"0";
constexpr const wchar_t* kTooLarge = L"1";
constexpr const wchar_t* kFailed = L"2";
constexpr const wchar_t* kScanning = L"3";
constexpr const wchar_t* kClean = L"4";
constexpr const wchar_t* kVirus = L"5";
}  // namespace scan_status

// Level codes (column 10).
namespace scan_level {
constexpr const wchar_t* kNone = L"0";
constexpr const wchar_t* kUnknown = L"1";
constexpr const wchar_t* kSafe = L"2";
constexpr const wchar_t* kCommon = L"3";
constexpr const wchar_t* kReminder = L"4";
constexpr const wchar_t* kWarning = L"5";
constexpr const wchar_t* kDangerous = L"6";
}  // namespace scan_level

// Larger files are never uploaded (the whole 64-bit size counts).
constexpr UINT64 kCloudUploadLimit = 0x1400000;

// What the global scan reads of a traced file, copied so that nothing is held after a message.
struct TrackedFileFacts {
    std::wstring path;
    std::wstring baseName;
    UINT32 kind = CLOUDSEC_KIND_OTHER;
    UINT64 size = 0;
    UINT32 state = CLOUDSEC_STATE_NEW;
    double velloxIndex = 0;
    double ownership = 0;
    UINT32 sameFileUsers = 0;  // the server's 4th count
    UINT32 totalUsers = 0;     // its 3rd count: ownership = same-file users / total users
    bool hasResults = false;
    UINT64 lastQueryTime = 0;
    double suspicion = 0;
    std::vector<std::pair<std::wstring, std::wstring>> results;  // engine name, result text
    UINT64 bytesUploaded = 0;
};

// Copies an item's fields and its current result list (NULL: empty facts).
TrackedFileFacts ReadTrackedFile(CloudsecTrackItem* item);

using CloudFileRow = std::array<std::wstring, kFileColumnCount>;

// The row of a listed file: name, size text, path, kind, status and level; with engine results
// also the counts, shares, suspicion, scan time and the codes they give.
CloudFileRow MakeFileRow(const TrackedFileFacts& file);
bool IsOverUploadLimit(UINT64 size);
const wchar_t* FileKindText(UINT32 kind);
// "%0.2f%%" of share x 100.
std::wstring FormatShare(double share);
// Level of a file with engine results: clean, warning below 0.16, dangerous from 0.16 on.
const wchar_t* EngineLevelCode(double suspicion);
// The engines named something: any result text other than "no found" (any letter case).
bool IsVirusResult(const std::wstring& text);

// The co-scan's verdict on one file.
struct FileRating {
    const wchar_t* level = scan_level::kNone;
    std::wstring sameFileUsers;
    std::wstring totalUsers;
    std::wstring index;
    std::wstring ownership;
    bool complete = true;  // the server's figures are all there
    int share = 0;         // index x 100 for the status page's bars (0 when incomplete)
    int rest = 0;
};

// Engine verdicts decide first; without them the server's index and ownership (both strictly
// above their bounds for "common"). A file the server has not rated shows "查询中" for a missing
// figure and is unknown, unless the engines already judged it.
FileRating RateFile(const TrackedFileFacts& file);

// A percentage of cursor out of count, in floating point (0 for an empty list).
double ProgressPercent(size_t cursor, size_t count);

// The upload line of the status page: "正在上传文件...%.1f%% [SIZE]".
std::wstring UploadProgressText(UINT64 uploaded, UINT64 size);

// A share (0 to 1) shown as a whole percentage: rounded to the nearest unit and kept within 0
// to 100. Cutting down would show 28 for 0.29, since 0.29 x 100 is 28.999... in binary.
int RoundPercent(double fraction);

// The two shares of the pie, in whole units: newer, and older = 100 - same - newer, none of the
// three below 0 even when the server's counts do not add up.
struct AdvanceRatio {
    int newer = 0;
    int older = 0;
};
AdvanceRatio AdvanceRatioOf(const CloudSysverStats& stats);

// "%d" of a number.
std::wstring DecimalText(long long value);
