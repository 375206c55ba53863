/*
 * Checks a file name, clears the workbook and wires the model's handlers to the reader's events,
 * which then fill the sheets. The handlers exist only after Reset, so readers call it, through
 * LoadFromFile or LoadFromStream, before raising any event. Each handler reaches its sheet through
 * GetSheet, which appends one for a sheet number past the end. EndLoad compacts every sheet's
 * cells once loading stops.
 */
#include "spreadsheets/model/spreadsheetfile.h"

#include <sys/stat.h>

#include <exception>
#include <string>

#include "spreadsheets/model/sheeterror.h"

namespace lorvane::spreadsheets {
namespace {

// Blank means every byte is 32 or less (a space or a control byte); an empty name is blank, and a
// byte of 128 or more is not.
bool IsBlank(const std::string& s) {
    for (const char c : s)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

bool FileExists(const std::string& path) {
    struct stat st {};
    // A directory fails this check just as a missing path does.
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

}  // namespace

void TSpreadSheetFile::LoadFromFile(const std::string& fileName) {
    if (IsBlank(fileName)) throw ESpreadSheetError(std::string(kFileNotDefined));
    if (!FileExists(fileName)) throw ESpreadSheetError(std::string(kFileDoesNotExist));
    FileName = fileName;
    Reset();
}

void TSpreadSheetFile::LoadFromStream(std::istream& /*stream*/) { Reset(); }

void TSpreadSheetFile::Reset() {
    Sheets.Clear();
    CutAtBound = false;
    // Each event is filled only while it is unassigned, so a caller's handler survives every
    // reset; the lambdas call into this object, not the sender they are passed.
    if (!OnDimensions)
        OnDimensions = [this](TCustomSpreadSheetFile&, int sheetNo, int firstRow, int lastRow, int firstColumn,
                              int lastColumn) {
            HandleDimensions(sheetNo, firstRow, lastRow, firstColumn, lastColumn);
        };
    if (!OnCellValue)
        OnCellValue = [this](TCustomSpreadSheetFile&, int sheetNo, int row, int column, int formatIndex,
                             const Variant& value, TAlignment alignment, TLVICellType cellType) {
            HandleCellValue(sheetNo, row, column, formatIndex, value, alignment, cellType);
        };
    if (!OnGetCellValue)
        OnGetCellValue = [this](TCustomSpreadSheetFile&, int sheetNo, int row, int column, Variant& value) {
            HandleGetCellValue(sheetNo, row, column, value);
        };
    if (!OnSheet)
        OnSheet = [this](TCustomSpreadSheetFile&, const std::u16string& caption, int index, bool& skip) {
            HandleSheet(caption, index, skip);
        };
    if (!OnColumnWidth)
        OnColumnWidth = [this](TCustomSpreadSheetFile&, int sheetNo, int columnNo, int width) {
            HandleColumnWidth(sheetNo, columnNo, width);
        };
}

void TSpreadSheetFile::DoLoadProgress(int position, int totalSize) {
    if (OnLoadProgress) OnLoadProgress(*this, position, totalSize);
}

// Every report appends a new sheet whatever its index and replaces the default caption; skip is
// never set.
void TSpreadSheetFile::HandleSheet(const std::u16string& caption, int /*index*/, bool& /*skip*/) {
    const int i = Sheets.AddSheet();
    Sheets.GetSheet(i)->Caption = caption;
}

void TSpreadSheetFile::HandleCellValue(int sheetNo, int row, int column, int formatIndex, const Variant& value,
                                       TAlignment alignment, TLVICellType cellType) {
    // Only Range's upper bounds apply here; a cell past either returns before GetSheet, so it adds
    // no sheet.
    if (column > Range.LastCol || row > Range.LastRow) return;
    try {
        Sheets.GetSheet(sheetNo)->Cells.SetCellValue(column, row, value, alignment, formatIndex, cellType);
    } catch (const std::exception&) {
        // The cell is dropped and the load goes on.
    }
}

void TSpreadSheetFile::HandleGetCellValue(int sheetNo, int row, int column, Variant& value) {
    value = Sheets.GetSheet(sheetNo)->Cells.GetCellValue(column, row);
}

void TSpreadSheetFile::HandleDimensions(int sheetNo, int /*firstRow*/, int lastRow, int /*firstColumn*/,
                                        int lastColumn) {
    TSpreadSheetCells& cells = Sheets.GetSheet(sheetNo)->Cells;
    cells.LastRow = lastRow;
    // Only the column is capped: a last column of 500 with Range.LastCol at 100 stores 100.
    cells.LastColumn = lastColumn > Range.LastCol ? Range.LastCol : lastColumn;
    if (!cells.AutoExtend) {
        cells.SetColCount(cells.LastColumn);
        cells.SetRowCount(cells.LastRow);
    }
}

void TSpreadSheetFile::HandleColumnWidth(int sheetNo, int columnNo, int width) {
    // Widths beyond the model's columns have no cell to belong to.
    if (columnNo < 0 || columnNo >= TSpreadSheetCells::kMaxCols) return;
    std::vector<int>& widths = Sheets.GetSheet(sheetNo)->ColumnWidths;
    // A width for column 3 on an empty list makes four entries, the first three of them 0.
    if (widths.size() <= static_cast<size_t>(columnNo)) widths.resize(static_cast<size_t>(columnNo) + 1, 0);
    widths[static_cast<size_t>(columnNo)] = width;
}

void TSpreadSheetFile::EndLoad() {
    for (int i = 0; i < Sheets.Count(); ++i) Sheets.GetSheet(i)->Cells.Compact();
}

}  // namespace lorvane::spreadsheets
