// Row orders of the list control's column sort. Each answers whether the first text goes
// before the second.
#pragma once
#include <string>

#include "controls/list_records.h"

// Texts compared code unit by code unit after upper-casing a to z.
bool CompareItemText(const std::wstring& first, const std::wstring& second);

// Sizes as the runtime formats them ("1,536 KB", "2 MB", "900"): separators dropped, the
// leading number scaled by its unit (KB, MB, GB; plain bytes otherwise).
bool CompareSizeText(const std::wstring& first, const std::wstring& second);
double SizeTextValue(const std::wstring& text);

// Percentages ("12.5%"); an empty text counts as -1.
bool ComparePercentText(const std::wstring& first, const std::wstring& second);
double PercentTextValue(const std::wstring& text);

// The same orders on two rows, by the cells of the column with the given creation index (a row
// without that cell counts as empty).
typedef bool (*ListRowOrder)(const ListRow& first, const ListRow& second, int column);
bool CompareItemText(const ListRow& first, const ListRow& second, int column);
bool CompareSizeText(const ListRow& first, const ListRow& second, int column);
bool ComparePercentText(const ListRow& first, const ListRow& second, int column);
