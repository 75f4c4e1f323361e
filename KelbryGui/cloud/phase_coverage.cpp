/*
 * Turns file counts into a coverage record, and that record into one line of markup whose wording
 * depends on why files were missed.
 */
#include "cloud/phase_coverage.h"

#include "cloud/global_format.h"

PhaseCoverage CoverageOf(int files, int missed, int tooLarge) {
    PhaseCoverage c;
    c.missed = missed;
    c.tooLarge = tooLarge;
    // Strictly greater, so an empty list (0 > 0) counts as nothing done.
    c.anyDone = files > missed;
    return c;
}

std::wstring MissedFilesLine(const PhaseCoverage& coverage, bool cloudScan, const wchar_t* plainFont) {
    static const wchar_t kRed[] = L"<FONT FACE=\"Tahoma\" COLOR=\"#0xFF0000\">";
    std::wstring plain = plainFont;
    if (coverage.missed == 0)
        return coverage.anyDone ? std::wstring() : plain + L"没有找到需要扫描的文件，请稍后重新扫描。</FONT>";
    // Besides the files that were done, or all of them when none was.
    const wchar_t* lead = coverage.anyDone ? L"另有" : L"共有";
    if (coverage.tooLarge == 0)
        return kRed + FormatWide(L"%ls%d个文件未能完成%ls，请稍后重新扫描。</FONT>", lead, coverage.missed,
                                 cloudScan ? L"云扫描" : L"协同扫描");
    // Every missed file was too large, so a retry is not suggested; 3 missed with 2 too large
    // falls through to the mixed line.
    if (coverage.tooLarge >= coverage.missed)
        return plain + FormatWide(L"%ls%d个文件超过20MB，未能提交云扫描。</FONT>", lead, coverage.missed);
    return kRed + FormatWide(L"%ls%d个文件未能完成云扫描，其中%d个文件超过20MB。</FONT>", lead, coverage.missed,
                             coverage.tooLarge);
}
