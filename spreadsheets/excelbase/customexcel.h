// The common base of the .xls and .xlsx readers: sheet names, shared
// strings, fonts, cell formats (XFs) and number-format strings, and the
// document properties.
//
// Limits: number-format indexes outside 0..kMaxFormatIndex are ignored, so
// a hostile index cannot grow the format list without bound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "spreadsheets/common/summaryinfo.h"
#include "spreadsheets/common/taggedstrings.h"
#include "spreadsheets/model/spreadsheetfile.h"

namespace lorvane::spreadsheets {

enum class TExcelVersion : uint8_t {
    evUnknown,
    evExcel2,
    evExcel3,
    evExcel4,
    evExcel5,
    evExcel7,
    evExcel8,
    evExcel9,
    evExcel12,
    evExcel12Bin,
};

// One XF: a cell format.
struct TXLSFormat {
    std::string FormatString;  // empty for XF records
    int32_t FormatIndex = -1;  // into FormatStrings; -1 for none
    int32_t FontIndex = -1;
    bool IsDate = false;
    uint8_t Alignment = 0;  // horizontal alignment code 0..7
    uint8_t Reserved = 0;
};

// Colours are 0x00BBGGRR, the layout of the platform colour value.
using TColor = uint32_t;
constexpr TColor RgbColor(uint8_t r, uint8_t g, uint8_t b) {
    return static_cast<TColor>(r) | static_cast<TColor>(g) << 8 | static_cast<TColor>(b) << 16;
}

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TSheetFont {
    std::string Name;
    int Size = 10;      // points
    uint8_t Style = 0;  // TFontStyle bits
    TColor Color = 0;
    uint8_t Charset = 1;
};

class TCustomMSExcel : public TSpreadSheetFile {
public:
    static constexpr int kMaxFormatIndex = 0xFFFF;

    TCustomMSExcel() = default;

    // The model's reset, then every list and the properties are emptied and
    // SheetIndex is -1. The built-in number formats are not registered here.
    void Reset() override;

    // IsFormatString: FormatString is stored at FormatIndex of FormatStrings.
    // Otherwise an XF is appended (or, for a non-empty FormatString, an XF
    // with that string is reused); see the implementation for the fields.
    void AddFormat(bool isFormatString, const std::string& formatString, int alignment, int fontIndex, int formatIndex);
    const TXLSFormat* GetXF(int index) const;
    // Whether the XF (or, past the XF list, the format index) names a date
    // format: one holding "dd", "mm" or "yy" in any letter case.
    bool IsDateFormat(int xfIndex) const;
    bool IsPercentFormat(int xfIndex) const;
    static TColor ColorFromIndex(int index);

    TLVISummaryInformation SummaryInformation;
    TExcelVersion Version = TExcelVersion::evUnknown;
    int32_t SheetIndex = -1;
    bool ParseVBA = false;

    std::vector<TSheetFont> Fonts;
    std::vector<TXLSFormat> XFList;
    std::vector<std::string> FormatStrings;
    TWideStrings SheetNames;
    TWideStrings SharedStrings;

protected:
    // The built-in number formats 0-22 and 37-49 into FormatStrings.
    void AddBuiltInFormats();

private:
    const std::string* FormatStringOf(int xfIndex) const;
};

// The date-text test on a format string.
bool IsDateFormatText(std::string_view format);

}  // namespace lorvane::spreadsheets
