// A workbook's sheets: each a caption, its cells and its column widths.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "spreadsheets/model/sheetcells.h"

namespace lorvane::spreadsheets {

class TSpreadSheet {
public:
    TSpreadSheet() = default;
    TSpreadSheet(const TSpreadSheet&) = delete;
    TSpreadSheet& operator=(const TSpreadSheet&) = delete;

    TSpreadSheetCells Cells;
    std::u16string Caption;
    std::vector<int> ColumnWidths;  // by zero-based column; 0 where never set
};

// Sheets in the order they were added; the list owns them.
class TSpreadSheets {
public:
    // The most sheets a reader reads from one workbook (LibreOffice's own
    // limit); a damaged workbook may name millions.
    static constexpr int kMaxSheets = 10000;

    // Never null: a negative index reads as 0, an index at or past the end
    // appends exactly one sheet and returns that one.
    TSpreadSheet* GetSheet(int index);
    // The sheet at index, or nullptr outside the list; adds nothing.
    const TSpreadSheet* Sheet(int index) const;
    // Appends a sheet captioned "Sheet" and its one-based position.
    int AddSheet();
    void DeleteSheet(int index);
    void Clear() { sheets_.clear(); }
    int Count() const { return static_cast<int>(sheets_.size()); }

private:
    std::vector<std::unique_ptr<TSpreadSheet>> sheets_;
};

}  // namespace lorvane::spreadsheets
