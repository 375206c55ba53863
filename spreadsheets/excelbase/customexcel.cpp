/*
 * Holds the format tables shared by the Excel readers and answers questions about a cell's format.
 * AddFormat fills two lists: FormatStrings, the number-format texts by index, and XFList, the cell
 * formats, each pointing into FormatStrings. IsDateFormat and IsPercentFormat go from an XF index
 * through FormatStringOf to the format text and test it. AddBuiltInFormats seeds FormatStrings
 * with the standard texts, and Reset empties every list again.
 */
#include "spreadsheets/excelbase/customexcel.h"

namespace lorvane::spreadsheets {
namespace {

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return out;
}

bool SameTextAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

struct BuiltIn {
    int index;
    const char* format;
};

constexpr BuiltIn kBuiltInFormats[] = {
    {0, "General"},
    {1, "0"},
    {2, "0.00"},
    {3, "#,##0"},
    {4, "#,##0.00"},
    {5, "($#,##0_);($#,##0)"},
    {6, "($#,##0_);[Red]($#,##0)"},
    {7, "($#,##0.00_);($#,##0.00)"},
    {8, "($#,##0.00_);[Red]($#,##0.00)"},
    {9, "0%"},
    {10, "0.00%"},
    {11, "0.00E+00"},
    {12, "# ?/?"},
    {13, "# ?\?/??"},
    {14, "m/d/yy"},
    {15, "d-mmm-yy"},
    {16, "d-mmm"},
    {17, "mmm-yy"},
    {18, "h:mm AM/PM"},
    {19, "h:mm:ss AM/PM"},
    {20, "h:mm"},
    {21, "h:mm:ss"},
    {22, "m/d/yy h:mm"},
    {37, "(#,##0_);(#,##0)"},
    {38, "(#,##0_);[Red](#,##0)"},
    {39, "(#,##0.00_);(#,##0.00)"},
    {40, "(#,##0.00_);[Red](#,##0.00)"},
    {41, "_(* #,##0_);_(* (#,##0);_(* \"-\"_);_(@_)"},
    {42, "_($* #,##0_);_($* (#,##0);_($* \"-\"_);_(@_)"},
    {43, "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"?\?_);_(@_)"},
    {44, "_($* #,##0.00_);_($* (#,##0.00);_($* \"-\"?\?_);_(@_)"},
    {45, "mm:ss"},
    {46, "[h]:mm:ss"},
    {47, "mm:ss.0"},
    {48, "##0.0E+0"},
    {49, "@"},
};

}  // namespace

// Any "dd", "mm" or "yy" counts, so time formats such as "h:mm" (index 20) and "mm:ss" also test
// as dates.
bool IsDateFormatText(std::string_view format) {
    const std::string lower = LowerAscii(format);
    return lower.find("dd") != std::string::npos || lower.find("mm") != std::string::npos ||
           lower.find("yy") != std::string::npos;
}

void TCustomMSExcel::Reset() {
    TSpreadSheetFile::Reset();
    SharedStrings.Clear();
    SummaryInformation.Clear();
    XFList.clear();
    FormatStrings.clear();
    Fonts.clear();
    SheetIndex = -1;
    SheetNames.Clear();
}

void TCustomMSExcel::AddBuiltInFormats() {
    // Font and alignment are -1 because these entries go only into FormatStrings.
    for (const BuiltIn& b : kBuiltInFormats) AddFormat(true, b.format, -1, -1, b.index);
}

void TCustomMSExcel::AddFormat(bool isFormatString, const std::string& formatString, int alignment, int fontIndex,
                               int formatIndex) {
    if (isFormatString) {
        // Indexes past kMaxFormatIndex are dropped; the list grows with empty strings up to the
        // given index, so a gap stays empty.
        if (formatIndex < 0 || formatIndex > kMaxFormatIndex) return;
        if (FormatStrings.size() <= static_cast<size_t>(formatIndex))
            FormatStrings.resize(static_cast<size_t>(formatIndex) + 1);
        FormatStrings[static_cast<size_t>(formatIndex)] = formatString;
        return;
    }
    TXLSFormat fresh;
    TXLSFormat* xf = &fresh;
    bool reused = false;
    // With a format text the given formatIndex is not used: the XF takes the position of a
    // caseless-equal text in FormatStrings, or the text is appended there.
    if (!formatString.empty()) {
        // An XF whose text matches exactly, case included, is updated in place instead of adding
        // another; it takes the new font, and the new alignment unless -1 is passed.
        for (TXLSFormat& existing : XFList)
            if (existing.FormatString == formatString) {
                xf = &existing;
                reused = true;
                break;
            }
        xf->FormatString = formatString;
        int found = -1;
        for (size_t i = 0; i < FormatStrings.size(); ++i)
            if (SameTextAscii(FormatStrings[i], formatString)) {
                found = static_cast<int>(i);
                break;
            }
        if (found < 0) {
            FormatStrings.push_back(formatString);
            found = static_cast<int>(FormatStrings.size()) - 1;
        }
        xf->FormatIndex = found;
        // IsDate is only ever set here, never cleared.
        if (IsDateFormatText(formatString)) xf->IsDate = true;
    } else {
        // The XF still takes its place in the list; only its format is void.
        xf->FormatIndex = formatIndex >= 0 && formatIndex <= kMaxFormatIndex ? formatIndex : -1;
    }
    xf->FontIndex = fontIndex;
    if (alignment != -1) {
        // Only the low three bits are kept, so 9 becomes 1.
        xf->Alignment = static_cast<uint8_t>(alignment & 7);
        xf->Reserved = 0;
    }
    // A reused XF was changed in place through xf, so nothing is added.
    if (!reused) XFList.push_back(fresh);
}

const TXLSFormat* TCustomMSExcel::GetXF(int index) const {
    // Null for an index outside the list; the pointer lasts until XFList next grows.
    if (index < 0 || static_cast<size_t>(index) >= XFList.size()) return nullptr;
    return &XFList[static_cast<size_t>(index)];
}

const std::string* TCustomMSExcel::FormatStringOf(int xfIndex) const {
    if (xfIndex < 0) return nullptr;
    int formatIndex = xfIndex;
    if (const TXLSFormat* xf = GetXF(xfIndex)) {
        // Index 0 ("General") and -1 both count as no format.
        if (xf->FormatIndex <= 0) return nullptr;
        formatIndex = xf->FormatIndex;
    }
    if (static_cast<size_t>(formatIndex) >= FormatStrings.size()) return nullptr;
    return &FormatStrings[static_cast<size_t>(formatIndex)];
}

bool TCustomMSExcel::IsDateFormat(int xfIndex) const {
    const std::string* format = FormatStringOf(xfIndex);
    return format && IsDateFormatText(*format);
}

bool TCustomMSExcel::IsPercentFormat(int xfIndex) const {
    const std::string* format = FormatStringOf(xfIndex);
    // Any '%' anywhere in the text counts.
    return format && format->find('%') != std::string::npos;
}

TColor TCustomMSExcel::ColorFromIndex(int index) {
    switch (index) {
        case 2: return RgbColor(0, 0, 255);
        case 3: return RgbColor(0, 255, 255);
        case 4: return RgbColor(0, 255, 0);
        case 5: return RgbColor(255, 0, 255);
        case 6: return RgbColor(255, 0, 0);
        case 7: return RgbColor(255, 255, 0);
        case 8: return RgbColor(255, 255, 255);
        case 9: return RgbColor(0, 0, 128);
        case 10: return RgbColor(0, 128, 128);
        case 11: return RgbColor(0, 128, 0);
        case 12: return RgbColor(128, 0, 128);
        case 13: return RgbColor(128, 0, 0);
        case 14: return RgbColor(128, 128, 0);
        case 15: return RgbColor(128, 128, 128);
        case 16: return RgbColor(192, 192, 192);
        // Indexes outside 2-16, including 0 and 1, give black.
        default: return RgbColor(0, 0, 0);
    }
}

}  // namespace lorvane::spreadsheets
