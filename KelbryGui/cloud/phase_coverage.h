// How much of the listed files a finished global scan phase covered, and the line that the
// status page and the result tip show for what it left out.
#pragma once
#include <string>

// The cloud scan misses the files it could not scan, among them those too large to submit; the
// co-scan the files the server never rated. The default covered every file.
enum class CoverageExtent { kWhole, kPartial, kNothing };
struct PhaseCoverage {
    int missed = 0;
    int tooLarge = 0;
    bool anyDone = true;  // at least one file was scanned or rated (false for an empty list)
    CoverageExtent Extent() const {
        return !anyDone ? CoverageExtent::kNothing : missed ? CoverageExtent::kPartial : CoverageExtent::kWhole;
    }
};
PhaseCoverage CoverageOf(int files, int missed, int tooLarge);

// The missed files in the pages' markup: the files that failed in red, those only too large in
// `plainFont` (an opening FONT tag). Empty when the phase covered every file.
std::wstring MissedFilesLine(const PhaseCoverage& coverage, bool cloudScan, const wchar_t* plainFont);
