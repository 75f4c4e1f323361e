/*
 * Turns a traced cloud-scan item into plain facts, and those facts into the texts and codes that
 * the scan's list and pages show. ReadTrackedFile copies the item first; MakeFileRow and RateFile
 * then work on that copy alone and share FormatShare, DecimalText and EngineLevelCode, so that a
 * figure reads the same in both. The remaining functions work out percentages for progress,
 * uploads and the version shares. No function keeps state between calls.
 */
#include "cloud/global_scan_rules.h"

#include "app/verdict.h"

#include <shlwapi.h>

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace {

// Length counts bytes, so a Length of 10 gives five characters. A null string becomes an empty
// text.
std::wstring TextOf(PMX_STRING s) { return s ? std::wstring(s->Buffer, s->Length / sizeof(WCHAR)) : std::wstring(); }

std::wstring SizeText(UINT64 size) {
    WCHAR buffer[260] = L"";
    StrFormatByteSizeW(static_cast<LONGLONG>(size), buffer, 260);
    return buffer;
}

constexpr const wchar_t* kPending = L"查询中";

}  // namespace

std::wstring DecimalText(long long value) { return FormatWide(L"%lld", value); }

TrackedFileFacts ReadTrackedFile(CloudsecTrackItem* item) {
    TrackedFileFacts f;
    if (!item) return f;
    f.path = TextOf(item->Path);
    f.baseName = TextOf(item->BaseName);
    f.kind = item->Kind;
    f.size = item->Size;
    f.state = item->State;
    f.velloxIndex = item->VelloxIndex;
    f.ownership = item->Ownership;
    f.sameFileUsers = item->Counts.SameFileUsers;
    f.totalUsers = item->Counts.TotalUsers;
    f.hasResults = item->HasResults != 0;
    f.lastQueryTime = item->LastQueryTime;
    f.suspicion = item->Suspicion;
    f.bytesUploaded = item->BytesUploaded;
    // The list comes with a reference that must be given back below. The texts are copied into the
    // facts before that, so they stay valid after the release.
    if (PMX_LIST results = schedReferenceTrackItemResults(item)) {
        for (ULONG i = 0; i < results->Count; ++i) {
            auto r = static_cast<CloudsecResultItem*>(results->Items[i]);
            // Null entries are skipped, so the copied results can be fewer than Count. A result
            // without an engine keeps its text under an empty name.
            if (!r) continue;
            f.results.emplace_back(r->Engine ? TextOf(r->Engine->EngineName) : std::wstring(), TextOf(r->ResultText));
        }
        ObrtlDereferenceObject(results);
    }
    return f;
}

// A file of exactly 20,971,520 bytes is still within the limit; one byte more is over it.
bool IsOverUploadLimit(UINT64 size) { return size > kCloudUploadLimit; }

const wchar_t* FileKindText(UINT32 kind) {
    switch (kind) {
        case CLOUDSEC_KIND_EXE:
            return L"应用进程";
        case CLOUDSEC_KIND_DLL:
            return L"进程模块";
        case CLOUDSEC_KIND_SYS:
            return L"驱动程序";
        default:
            return L"其它";
    }
}

std::wstring FormatShare(double share) { return FormatWide(L"%0.2f%%", share * 100.0); }

const wchar_t* EngineLevelCode(double suspicion) {
    // Only an exact 0 is clean: the smallest share above it is already a warning.
    if (suspicion == 0) return scan_level::kSafe;
    return suspicion < kDangerousEngineRatio ? scan_level::kWarning : scan_level::kDangerous;
}

bool IsVirusResult(const std::wstring& text) { return _wcsicmp(text.c_str(), CLOUDSEC_NOT_FOUND_TEXT) != 0; }

CloudFileRow MakeFileRow(const TrackedFileFacts& file) {
    CloudFileRow row;
    row[kFileColumnName] = file.baseName;
    row[kFileColumnPath] = file.path;
    row[kFileColumnStatus] = scan_status::kNotScanned;
    row[kFileColumnLevel] = scan_level::kNone;
    row[kFileColumnSize] = SizeText(file.size);
    // Later writes win: the too-large code replaces the not-scanned one here, and engine results
    // further down replace both.
    if (IsOverUploadLimit(file.size)) row[kFileColumnStatus] = scan_status::kTooLarge;
    row[kFileColumnKind] = FileKindText(file.kind);
    // Without results the count, share and time columns stay empty instead of showing zeros.
    if (!file.hasResults) return row;
    row[kFileColumnSameUsers] = DecimalText(file.sameFileUsers);
    row[kFileColumnTotalUsers] = DecimalText(file.totalUsers);
    row[kFileColumnVellox] = FormatShare(file.velloxIndex);
    row[kFileColumnOwnership] = FormatShare(file.ownership);
    row[kFileColumnSuspicion] = FormatShare(file.suspicion);
    row[kFileColumnTime] = FormatUtcTimeText(static_cast<UINT32>(file.lastQueryTime));
    row[kFileColumnStatus] = file.suspicion == 0 ? scan_status::kClean : scan_status::kVirus;
    row[kFileColumnLevel] = EngineLevelCode(file.suspicion);
    return row;
}

FileRating RateFile(const TrackedFileFacts& file) {
    FileRating r;
    if (file.hasResults) {
        r.level = EngineLevelCode(file.suspicion);
    } else {
        bool common = file.velloxIndex > kTrustedVelloxIndex && file.ownership > kCommonOwnership;
        r.level = common ? scan_level::kCommon : scan_level::kReminder;
    }
    r.sameFileUsers = DecimalText(file.sameFileUsers);
    r.totalUsers = DecimalText(file.totalUsers);
    r.index = FormatShare(file.velloxIndex);
    r.ownership = FormatShare(file.ownership);
    // Once the item is answered, a zero is a real figure and reads 0.00%. Before that it counts as
    // not yet arrived: with index 0.5 and ownership 0, the index reads 50.00%, the ownership is
    // pending and the rating is incomplete.
    if (file.state != CLOUDSEC_STATE_ANSWERED) {
        if (file.velloxIndex == 0) {
            r.index = kPending;
            r.complete = false;
        }
        if (file.ownership == 0) {
            r.ownership = kPending;
            r.complete = false;
        }
        // Replaces the common or reminder level chosen above, which rested on an absent figure.
        if (!r.complete && !file.hasResults) r.level = scan_level::kUnknown;
    }
    if (r.complete) {
        // The bars show one rounded figure and its rest, so that the two add up to 100.
        r.share = RoundPercent(file.velloxIndex);
        r.rest = 100 - r.share;
    }
    return r;
}

double ProgressPercent(size_t cursor, size_t count) {
    return count ? static_cast<double>(cursor) / static_cast<double>(count) * 100.0 : 0.0;
}

std::wstring UploadProgressText(UINT64 uploaded, UINT64 size) {
    std::wstring sizeText;
    if (PMX_STRING s = rtlFormatSize(size, static_cast<ULONG>(-1))) {
        sizeText = TextOf(s);
        ObrtlDereferenceObject(s);
    }
    for (auto& c : sizeText) c = static_cast<wchar_t>(std::towupper(c));
    // A size of 0 reports 0.0% instead of dividing by zero; 512 of 1,024 bytes gives 50.0%.
    double percent = size ? static_cast<double>(uploaded) / static_cast<double>(size) * 100.0 : 0.0;
    return FormatWide(L"正在上传文件...%.1f%% [%ls]", percent, sizeText.c_str());
}

int RoundPercent(double fraction) {
    if (!(fraction > 0)) return 0;  // NaN included
    if (fraction >= 1) return 100;
    // Halves round away from zero, so 0.125 becomes 13.
    return static_cast<int>(std::lround(fraction * 100.0));
}

AdvanceRatio AdvanceRatioOf(const CloudSysverStats& stats) {
    AdvanceRatio r;
    r.newer = RoundPercent(stats.NewerShare);
    // With newer 0.3 and same 0.5 the older part is 20. With 0.7 and 0.6 the rest would be -30 and
    // becomes 0.
    r.older = std::max(0, 100 - RoundPercent(stats.SameShare) - r.newer);
    return r;
}
