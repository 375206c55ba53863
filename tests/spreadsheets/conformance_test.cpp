// One sample workbook in every spreadsheet format: what each reader yields of
// it. The cells every format reads alike are written once; a kind of value
// that the formats store differently is a column of the table, so a new
// format costs a fixture and a row.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheets/model/celltext.h"
#include "spreadsheets/ods/odsreader.h"
#include "spreadsheets/xls/msexcel.h"
#include "spreadsheets/xlsx/msexcelx.h"
#include "tests/spreadsheets/sheetdump.h"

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

struct Format {
    const char* file;
    std::function<std::unique_ptr<lorvane::spreadsheets::TSpreadSheetFile>()> make;
    std::function<Properties(lorvane::spreadsheets::TSpreadSheetFile&)> readProperties;
    // How each kind of value reads.
    const char* integer;  // B1, 42
    const char* decimal;  // C1, 3.25
    const char* date;     // D1, 2024-02-29
    const char* boolean;  // E1, TRUE
    const char* formula;  // F1, =B1*2
    Properties properties;
};

template <class Reader>
Format Row(const char* file, const char* integer, const char* decimal, const char* date, const char* boolean,
           const char* formula, const Properties& properties) {
    return {file,
            [] { return std::make_unique<Reader>(); },
            [](lorvane::spreadsheets::TSpreadSheetFile& reader) {
                const auto& info = static_cast<Reader&>(reader).SummaryInformation;
                return Properties{info.Title, info.Author};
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
        //                                                 integer   decimal     date          boolean      formula   properties
        Row<TMSExcel>("conformance.xls", "42:num", "3.25:num", "45351:dt", "true:bool", "84:num", kStoredUtf8),
        Row<TMSExcelX>("conformance.xlsx", "42", "3.25", "45351:dt", "1", "84", kProperties),
        Row<TLVIOpenOfficeSpreadsheet>("conformance.ods", "42", "3.25", "2024-02-29", "TRUE", "84", kNone),
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.file);
        const std::unique_ptr<TSpreadSheetFile> reader = f.make();
        reader->LoadFromFile(lorvane::sheettest::SheetData(f.file));
        EXPECT_EQ(lorvane::sheettest::Captions(*reader), kCaptions);
        Cells expected = kSharedCells;
        expected["Prices!B1"] = f.integer;
        expected["Prices!C1"] = f.decimal;
        expected["Prices!D1"] = f.date;
        expected["Prices!E1"] = f.boolean;
        expected["Prices!F1"] = f.formula;
        EXPECT_EQ(lorvane::sheettest::Dump(*reader), expected);
        // The search matches the code-page text: what Windows-1252 holds
        // arrives as such.
        ASSERT_GT(reader->Sheets.Count(), 0);
        EXPECT_EQ(CellText(reader->Sheets.GetSheet(0)->Cells.GetCellValue(0, 1)).substr(0, 3), "4 \x80");
        EXPECT_EQ(f.readProperties(*reader), f.properties);
    }
}

}  // namespace
