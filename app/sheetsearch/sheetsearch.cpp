/*
 * Searches every non-empty cell of a workbook with one regex. SearchSpreadsheet picks a reader for
 * the file kind, loads the file and passes the reader to SearchWorkbook. SearchWorkbook walks each
 * sheet's cells and counts the cells that match. When rows is given, it also records each matching
 * cell's reference, its text and every match position.
 */
#include "sheetsearch.h"

#include <exception>

#include "cellref.h"
#include "model/celltext.h"
#include "ods/odsreader.h"
#include "xls/msexcel.h"
#include "xlsx/msexcelx.h"

namespace sheetsearch {

std::unique_ptr<sheets::TSpreadSheetFile> MakeSpreadsheetReader(search::SpreadsheetKind kind) {
    switch (kind) {
        case search::SpreadsheetKind::Xlsx:
            return std::make_unique<sheets::TMSExcelX>();
        case search::SpreadsheetKind::Ods:
            return std::make_unique<sheets::TLVIOpenOfficeSpreadsheet>();
        case search::SpreadsheetKind::Xls:
            return std::make_unique<sheets::TMSExcel>();
    }
    // Reached only for a kind value outside the listed enumerators; SearchSpreadsheet turns the
    // null reader into nullopt.
    return nullptr;
}

int64_t SearchWorkbook(const sheets::TSpreadSheetFile& reader, search::TPcreRegEx& pattern,
                       std::vector<search::TMatchRow>* rows) {
    int64_t count = 0;
    const int sheetCount = reader.Sheets.Count();
    for (int s = 0; s < sheetCount; ++s) {
        const sheets::TSpreadSheet* sheet = reader.Sheets.Sheet(s);
        sheet->Cells.ForEachCell([&](int col, int row, const sheets::VariantView& value) {
            std::string text = sheets::CellText(value);
            // Empty cells are skipped without touching the pattern.
            if (text.empty()) return;
            pattern.SetSubjectText(std::move(text));
            if (!pattern.MatchFirst()) return;
            // The count is of matching cells, not of single matches within them.
            ++count;
            if (!rows) return;
            search::TMatchRow match;
            // The reader's indices are zero-based and CellRef takes one-based numbers; the sheet
            // prefix is added only when there are several sheets.
            match.LineNumber = CellRef(s + 1, col + 1, row + 1, sheetCount > 1);
            match.LineText = pattern.SubjectText();
            do {
                // One is subtracted from MatchOffset to give the zero-based mark position.
                match.Marks.push_back(search::MatchMark{static_cast<size_t>(pattern.MatchOffset() - 1),
                                                        static_cast<size_t>(pattern.MatchLength())});
            } while (pattern.MatchNext());
            rows->push_back(std::move(match));
        });
    }
    return count;
}

std::optional<int64_t> SearchSpreadsheet(const std::string& path, search::SpreadsheetKind kind,
                                         search::TPcreRegEx& pattern, std::vector<search::TMatchRow>* rows) {
    std::unique_ptr<sheets::TSpreadSheetFile> reader = MakeSpreadsheetReader(kind);
    // nullopt tells an unreadable or unsupported file apart from a workbook with zero matches.
    if (!reader) return std::nullopt;
    try {
        reader->LoadFromFile(path);
    } catch (const std::exception&) {
        return std::nullopt;  // damaged, encrypted or not a workbook: skipped quietly
    }
    return SearchWorkbook(*reader, pattern, rows);
}

}  // namespace sheetsearch
