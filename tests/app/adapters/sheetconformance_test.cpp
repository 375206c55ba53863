// One sample workbook in every spreadsheet format: what the reader of each
// spreadsheet kind of the format table yields of it, the reader made by the
// factory the search and the spreadsheet viewer take theirs from. The cells
// every format reads alike are written once; a kind of value that the
// formats store differently is a column of the table, so a new kind costs a
// fixture ("conformance" and the kind's extension) and a row, and fails here
// without them.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/adapters/sheetreader.h"
#include "spreadsheets/model/celltext.h"
#include "spreadsheets/ods/odsreader.h"
#include "spreadsheets/xls/msexcel.h"
#include "spreadsheets/xlsx/msexcelx.h"
#include "tests/app/search/formatkinds.h"
#include "tests/spreadsheets/sheetdump.h"
#include "tests/support/testsupport.h"

namespace {

using Cells = std::map<std::string, std::string>;

// conformance.fods as written (tests/data/spreadsheets/README.md), as
// sheettest::Dump shows a cell: its text, with ":num", ":dt", ":bool" after
// a value that is not a string.
const char kCaptions[] = "Prices|Notes";
const Cells kSharedCells = {
    {"Prices!A1", "Crème brûlée"},
    {"Prices!H1", "after the gap"},  // G1 is empty and stores nothing
    {"Prices!A2", "4 € in 東京"},
    {"Notes!B1", "second sheet"},
};

// The workbook's title and author: Windows-1252, as the properties hold
// them; the bytes a property set stores, which the .xls reader keeps as
// they are (LibreOffice writes them in code page 65001, UTF-8); none.
using Properties = std::vector<std::string>;
const Properties kProperties = {"Prix du caf\xE9", "Zo\xE9"};
const Properties kStoredUtf8 = {"Prix du caf\xC3\xA9", "Zo\xC3\xA9"};
const Properties kNone = {"", ""};

using lorvane::app::search::SpreadsheetKind;

struct Format {
    SpreadsheetKind kind;
    std::function<Properties(lorvane::spreadsheets::TSpreadSheetFile&)> readProperties;
    // How each kind of value reads.
    const char* integer;  // B1, 42
    const char* decimal;  // C1, 3.25
    const char* date;     // D1, 2024-02-29
    const char* boolean;  // E1, TRUE
    const char* formula;  // F1, =B1*2
    Properties properties;
};

// `Reader` is the class whose properties the row reads: the factory must
// make one.
template <class Reader>
Format Row(SpreadsheetKind kind, const char* integer, const char* decimal, const char* date, const char* boolean,
           const char* formula, const Properties& properties) {
    return {kind,
            [](lorvane::spreadsheets::TSpreadSheetFile& reader) {
                const auto* typed = dynamic_cast<const Reader*>(&reader);
                if (typed == nullptr) return Properties{"not the reader of this row"};
                return Properties{typed->SummaryInformation.Title, typed->SummaryInformation.Author};
            },
            integer,
            decimal,
            date,
            boolean,
            formula,
            properties};
}

TEST(SpreadsheetConformance, OneSampleWorkbookInEveryFormat) {
    using namespace lorvane::spreadsheets;
    const Format formats[] = {
        //                                                          integer   decimal     date          boolean      formula   properties
        Row<TMSExcel>(SpreadsheetKind::Xls, "42:num", "3.25:num", "45351:dt", "true:bool", "84:num", kStoredUtf8),
        Row<TMSExcelX>(SpreadsheetKind::Xlsx, "42", "3.25", "45351:dt", "1", "84", kProperties),
        Row<TLVIOpenOfficeSpreadsheet>(SpreadsheetKind::Ods, "42", "3.25", "2024-02-29", "TRUE", "84", kNone),
    };
    for (const SpreadsheetKind kind : lorvane::formatkinds::SpreadsheetKinds()) {
        const std::string file =
            lorvane::formatkinds::ConformanceSample(kind, &lorvane::app::search::FormatRow::spreadsheet);
        SCOPED_TRACE(file);
        const Format* f = nullptr;
        for (const Format& row : formats) {
            if (row.kind == kind) f = &row;
        }
        ASSERT_NE(f, nullptr) << "no row for spreadsheet kind " << static_cast<int>(kind);
        const std::unique_ptr<TSpreadSheetFile> reader = lorvane::app::adapters::MakeSpreadsheetReader(kind);
        ASSERT_NE(reader, nullptr);
        reader->LoadFromFile(lorvane::testsupport::TestData("spreadsheets/" + file));
        EXPECT_EQ(lorvane::sheettest::Captions(*reader), kCaptions);
        Cells expected = kSharedCells;
        expected["Prices!B1"] = f->integer;
        expected["Prices!C1"] = f->decimal;
        expected["Prices!D1"] = f->date;
        expected["Prices!E1"] = f->boolean;
        expected["Prices!F1"] = f->formula;
        EXPECT_EQ(lorvane::sheettest::Dump(*reader), expected);
        // The search matches the code-page text: what Windows-1252 holds
        // arrives as such.
        ASSERT_GT(reader->Sheets.Count(), 0);
        EXPECT_EQ(CellText(reader->Sheets.GetSheet(0)->Cells.GetCellValue(0, 1)).substr(0, 3), "4 \x80");
        EXPECT_EQ(f->readProperties(*reader), f->properties);
    }
}

}  // namespace
