/*
 * Loads a workbook and matches the pattern against each stored cell's text on its own, counting
 * matching cells. SearchSpreadsheet runs the load under EndsAtSizeBound, so a load ended by a
 * reader's bound still keeps the cells read so far. SearchWorkbook then walks the sheets in order
 * with one character budget for the whole workbook, optionally adding a marked row per matching
 * cell.
 */
#include "app/adapters/sheetsearch.h"

#include <exception>
#include <vector>

#include "app/adapters/sheetreader.h"
#include "app/adapters/sizebound.h"
#include "spreadsheets/model/cellrefparts.h"
#include "spreadsheets/model/celltext.h"

namespace lorvane::app::adapters {

int64_t SearchWorkbook(const spreadsheets::TSpreadSheetFile& reader, app::search::TPcreRegEx& pattern,
                       app::search::TMatchRows* rows, uint64_t maxText, app::search::BoundStop* stop) {
    int64_t count = 0;
    // Characters still allowed across all sheets; each searched text is taken off it.
    uint64_t room = maxText;
    bool stopped = false;   // text was left over at the bound
    bool searched = false;  // some cell's text was searched
    std::vector<app::search::MatchMark> marks;
    const int sheetCount = reader.Sheets.Count();
    for (int s = 0; s < sheetCount && !stopped; ++s) {
        const spreadsheets::TSpreadSheet* sheet = reader.Sheets.Sheet(s);
        sheet->Cells.ForEachCell([&](int col, int row, const spreadsheets::VariantView& value) {
            if (stopped) return;
            std::string text = spreadsheets::CellText(value);
            if (text.empty()) return;
            // The spent budget is only noticed at the next non-empty cell, so text that fits
            // exactly is not stopped: with maxText 10 and cells "abcd" and "efghij", room reaches
            // 0 after the last cell and stopped stays false.
            if (room == 0) {
                stopped = true;
                return;
            }
            // The cell that reaches the bound is searched as far as it goes.
            if (text.size() > room) {
                text.resize(static_cast<size_t>(room));
                stopped = true;
            }
            room -= text.size();
            searched = true;
            pattern.SetSubjectText(std::move(text));
            if (!pattern.MatchFirst()) return;
            ++count;
            if (!rows) return;
            marks.clear();
            do {
                // MatchOffset is 1-based, so 1 is taken off for the 0-based mark; a match starting
                // at or past the row's MaxLineChars ends the marking of this cell.
                const auto offset = static_cast<size_t>(pattern.MatchOffset() - 1);
                if (offset >= rows->MaxLineChars()) break;
                marks.push_back(app::search::MatchMark{static_cast<uint32_t>(offset),
                                                       static_cast<uint32_t>(pattern.MatchLength())});
            } while (pattern.MatchNext());
            // Sheet, column and row are passed 1-based; the last argument is true only when the
            // workbook has more than one sheet.
            rows->Add(spreadsheets::CellRef(s + 1, col + 1, row + 1, sheetCount > 1), pattern.SubjectText(), marks);
        });
    }
    // None only when neither the budget nor the reader's cut left text unsearched; otherwise
    // AfterText when some cell text was searched, else BeforeText.
    if (stop != nullptr) {
        using app::search::BoundStop;
        *stop = !stopped && !reader.CutAtBound ? BoundStop::None
                : searched                     ? BoundStop::AfterText
                                               : BoundStop::BeforeText;
    }
    return count;
}

std::optional<int64_t> SearchSpreadsheet(const std::string& path, app::search::SpreadsheetKind kind,
                                         app::search::TPcreRegEx& pattern, app::search::TMatchRows* rows,
                                         app::search::BoundStop* stop, uint64_t maxText) {
    // Cleared first, so a kind without a reader still leaves stop at None.
    if (stop != nullptr) *stop = app::search::BoundStop::None;
    std::unique_ptr<spreadsheets::TSpreadSheetFile> reader = MakeSpreadsheetReader(kind);
    if (!reader) return std::nullopt;
    return SearchSpreadsheet(*reader, path, pattern, rows, stop, maxText);
}

std::optional<int64_t> SearchSpreadsheet(spreadsheets::TSpreadSheetFile& reader, const std::string& path,
                                         app::search::TPcreRegEx& pattern, app::search::TMatchRows* rows,
                                         app::search::BoundStop* stop, uint64_t maxText) {
    if (stop != nullptr) *stop = app::search::BoundStop::None;
    try {
        // The cells read before the bound stay in the model.
        if (EndsAtSizeBound([&] { reader.LoadFromFile(path); })) reader.CutAtBound = true;
    } catch (const std::exception&) {
        return std::nullopt;  // damaged, encrypted or not a workbook: skipped quietly
    }
    return SearchWorkbook(reader, pattern, rows, maxText, stop);
}

}  // namespace lorvane::app::adapters
