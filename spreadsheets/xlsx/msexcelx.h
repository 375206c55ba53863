// The .xlsx reader: an Office Open XML workbook into the spreadsheet model,
// one sheet per worksheet named in the workbook, each cell with its cached
// value.
//
// Values: a shared string (its runs joined), an inline string, or the text
// of the cell's "v" element as written; a number whose style names a date
// format becomes a date-time (the 1904 date system honoured). Line ends in
// cell text are read as XML reads them: CR LF and a lone CR are LF, while
// &#13; and _x000D_ stay CR. Worksheets are found through the workbook's
// relationships, else by position ("xl/worksheets/sheet<n>.xml"). Formulas,
// comments, merged cells and the rest of the package are not read.
//
// Limits: columns past SR (512) and rows past 1,048,576 are dropped, and
// sheets past TSpreadSheets::kMaxSheets, shared strings past
// kMaxSharedStrings. Worksheets, shared strings and styles are read as a
// stream while they are inflated, so their size costs no memory beyond what
// is kept of them; every other part is read whole, up to MaxPartSize, and
// its XML tree is bounded in items. MaxPartSize also bounds one XML token,
// and kMaxWorkbookSize the bytes of all parts together. A load that passes
// one of these counts bounds keeps what it read and sets CutAtBound; one
// that meets a token or a part read whole past MaxPartSize raises
// EXmlTokenTooLarge or EZipTooLarge, the cells read before it kept.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <string>
#include <vector>

#include "spreadsheets/excelbase/customexcel.h"
#include "spreadsheets/model/variant.h"

namespace lorvane::spreadsheets {

class PackageParts;

class TMSExcelX : public TCustomMSExcel {
public:
    // Shared strings past this many are not read (cells showing them get an
    // empty text): a small package can hold a part of millions of them.
    static constexpr int kMaxSharedStrings = 10'000'000;
    // All parts together: room for several sheets at the cell limit, while
    // a container whose sheets all name one huge part still ends.
    static constexpr uint64_t kMaxWorkbookSize = 4ull << 30;

    // The ZIP member reader's bound of a part read whole; lowered by tests.
    uint64_t MaxPartSize;
    // kMaxSharedStrings and kMaxWorkbookSize, lowered by tests.
    int MaxSharedStrings = kMaxSharedStrings;
    uint64_t MaxWorkbookSize = kMaxWorkbookSize;

    TMSExcelX();

    void LoadFromFile(const std::string& fileName) override;
    void LoadFromStream(std::istream& stream) override;

    // 0, or 1462 when the workbook counts dates from 1904.
    double DateBase = 0;

private:
    struct SheetPart {
        std::u16string name;
        std::string relationId;
    };

    void ReadProperties(const PackageParts& parts, const char* partName);
    std::vector<SheetPart> ReadWorkbook(const PackageParts& parts);
    void ReadSheetNamesFromTitles(const PackageParts& parts);
    void ReadSharedStrings(const PackageParts& parts);
    void ReadStyles(const PackageParts& parts);
    // Relationship id to part name, for the workbook's relationships.
    static std::map<std::string, std::string> ReadRelationships(const PackageParts& parts);
    void ReadSheet(int sheetNo, const PackageParts& parts, const std::string& partName);
    void EmitCell(int sheetNo, int row, int column, const std::u16string& type, int formatIndex, std::u16string& value);
};

}  // namespace lorvane::spreadsheets
