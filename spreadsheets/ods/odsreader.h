// The .ods reader: an OpenDocument spreadsheet into the spreadsheet model,
// one sheet per table, one cell per table cell that holds text. A cell's
// value is the text of its paragraphs (several joined by LF), as shown, with
// spans, links and the blanks of text:s kept; a comment's text counts only
// for a cell with no paragraph of its own (then its last paragraph). Only
// "content.xml" is read.
//
// Repeated and covered cells and repeated rows move the position; a
// repeated cell with text is stored at every position it covers.
//
// Limits: 16,384 columns, 1,048,576 rows, MaxCellsPerSheet (10 million)
// stored cells per sheet and MaxCellsPerWorkbook (as many) in all;
// expansion stops there. Tables past
// TSpreadSheets::kMaxSheets are not read. A text:s stands for at most
// kMaxBlanks blanks, and a cell's text is cut at kMaxCellText.
#pragma once

#include <cstdint>
#include <istream>
#include <string>

#include "spreadsheets/common/summaryinfo.h"
#include "spreadsheets/model/spreadsheetfile.h"
#include "spreadsheets/ods/oostyles.h"

namespace lorvane::spreadsheets {

class TLVIOpenOfficeSpreadsheet : public TSpreadSheetFile {
public:
    static constexpr int kMaxBlanks = 32767;
    // A cell keeps at most this much text (UTF-16 units); blanks by the
    // count could otherwise make gigabytes of a small part.
    static constexpr size_t kMaxCellText = 1048576;

    TLVIOpenOfficeSpreadsheet();

    void Reset() override;
    void LoadFromFile(const std::string& fileName) override;
    void LoadFromStream(std::istream& stream) override;

    TLVISummaryInformation SummaryInformation;
    // When 0 or more, tables after this zero-based one are not read.
    int SheetIndex = -1;
    // Cells stored per sheet before expansion stops.
    size_t MaxCellsPerSheet = TSpreadSheetCells::kMaxCells;
    // Cells stored in the whole workbook before expansion stops: a repeat
    // lets a few bytes stand for millions of cells in every one of the
    // tables, so the per-sheet bound alone does not bound the load.
    size_t MaxCellsPerWorkbook = TSpreadSheetCells::kMaxCells;

    // The ZIP member reader's bound of "content.xml", read whole; lowered by
    // tests.
    uint64_t MaxPartSize;

    const TLVIOOStyles& Styles() const { return styles_; }

private:
    void ReadOdsContent(std::string_view content);

    TLVIOOStyles styles_;
};

}  // namespace lorvane::spreadsheets
