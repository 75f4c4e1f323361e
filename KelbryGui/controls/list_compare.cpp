/*
 * Orders list rows by one column's text, read as plain text, as a size or as a percentage. The row
 * overloads fetch the two cells through CellText and pass them to the text overloads, which for
 * sizes and percentages turn the texts into numbers first. All of them answer a strict "goes
 * before", so equal values give false both ways, as std::sort requires.
 */
#include "controls/list_compare.h"

#include <cwchar>
#include <cwctype>

namespace {

wchar_t UpperAscii(wchar_t c) { return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

// The leading number of a text, 0 when it has none.
double LeadingNumber(const std::wstring& text) {
    const wchar_t* begin = text.c_str();
    wchar_t* end = nullptr;
    double value = std::wcstod(begin, &end);
    return end == begin ? 0.0 : value;
}

}  // namespace

bool CompareItemText(const std::wstring& first, const std::wstring& second) {
    size_t n = first.size() < second.size() ? first.size() : second.size();
    for (size_t i = 0; i < n; ++i) {
        wchar_t a = UpperAscii(first[i]), b = UpperAscii(second[i]);
        // The first difference decides, so "10" goes before "9". Without one, the shorter text
        // goes first.
        if (a != b) return a < b;
    }
    return first.size() < second.size();
}

// "1,536 KB" becomes "1536 KB" and then 1536 * 1024 = 1572864. Units are matched in upper case
// only.
double SizeTextValue(const std::wstring& text) {
    std::wstring plain;
    plain.reserve(text.size());
    for (wchar_t c : text)
        if (c != L',') plain.push_back(c);
    double value = LeadingNumber(plain);
    if (plain.find(L"KB") != std::wstring::npos) return value * 1024.0;
    if (plain.find(L"MB") != std::wstring::npos) return value * 1048576.0;
    if (plain.find(L"GB") != std::wstring::npos) return value * 1073741824.0;
    return value;
}

bool CompareSizeText(const std::wstring& first, const std::wstring& second) {
    return SizeTextValue(first) < SizeTextValue(second);
}

double PercentTextValue(const std::wstring& text) {
    size_t start = 0;
    while (start < text.size() && std::iswspace(text[start])) ++start;
    std::wstring rest = text.substr(start);
    if (rest.empty()) rest = L"-1%";
    // The last character is dropped without a look at it, so the text must end in its percent
    // sign.
    rest.pop_back();  // the percent sign
    return LeadingNumber(rest);
}

bool ComparePercentText(const std::wstring& first, const std::wstring& second) {
    return PercentTextValue(first) < PercentTextValue(second);
}

namespace {

const std::wstring& CellText(const ListRow& row, int column) {
    // Static, because a reference to it is returned.
    static const std::wstring empty;
    return column >= 0 && column < static_cast<int>(row.cells.size()) ? row.cells[column].text : empty;
}

}  // namespace

bool CompareItemText(const ListRow& first, const ListRow& second, int column) {
    return CompareItemText(CellText(first, column), CellText(second, column));
}

bool CompareSizeText(const ListRow& first, const ListRow& second, int column) {
    return CompareSizeText(CellText(first, column), CellText(second, column));
}

bool ComparePercentText(const ListRow& first, const ListRow& second, int column) {
    return ComparePercentText(CellText(first, column), CellText(second, column));
}
