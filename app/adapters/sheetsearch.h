// Spreadsheets searched cell by cell: every stored cell's value is turned
// into its 8-bit text and matched on its own, and the count of a workbook
// is the number of matching cells. Cells are visited in sheet, row, column
// order; only stored cells are visited (a position without a cell has an
// empty text, which never matches).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/adapters/sheetreader.h"
#include "app/search/matchrow.h"
#include "app/search/pcreregex.h"
#include "app/search/searchservices.h"
#include "spreadsheets/model/spreadsheetfile.h"

namespace lorvane::app::adapters {

// The cell text one workbook yields to the search, counted as it is
// searched (every cell's text, each repeat again): a repeated cell lets a
// few bytes of a file stand for millions of long texts.
inline constexpr uint64_t kMaxWorkbookText = uint64_t{256} << 20;

// The matching cells of a loaded workbook; with `rows`, one row per
// matching cell is appended, captioned with its cell reference and with
// every match of the cell's text marked. The search stops once the cells
// searched hold `maxText` characters; the cell that reaches it is searched
// up to there. `stop`, when given, tells whether text was left unsearched by
// that bound or by one of the reader's (CutAtBound), and whether any cell
// text was searched before it.
int64_t SearchWorkbook(const spreadsheets::TSpreadSheetFile& reader, app::search::TPcreRegEx& pattern,
                       app::search::TMatchRows* rows, uint64_t maxText = kMaxWorkbookText,
                       app::search::BoundStop* stop = nullptr);

// Loads and searches a workbook; nullopt when it cannot be loaded (any
// error of the reader, or a kind without a reader), so the caller takes back
// its count of searched files. No message is shown. A load ended by one of
// the reader's size bounds is not a failure: the cells read before it are
// searched, and the workbook is cut.
std::optional<int64_t> SearchSpreadsheet(const std::string& path, app::search::SpreadsheetKind kind,
                                         app::search::TPcreRegEx& pattern, app::search::TMatchRows* rows,
                                         app::search::BoundStop* stop = nullptr, uint64_t maxText = kMaxWorkbookText);
// The same with a reader of the caller's (tests lower its bounds).
std::optional<int64_t> SearchSpreadsheet(spreadsheets::TSpreadSheetFile& reader, const std::string& path,
                                         app::search::TPcreRegEx& pattern, app::search::TMatchRows* rows,
                                         app::search::BoundStop* stop = nullptr, uint64_t maxText = kMaxWorkbookText);

}  // namespace lorvane::app::adapters
