// .xls files through the spreadsheet search: matching cells listed under
// their references, unreadable files skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/adapters/sheetsearch.h"
#include "app/search/pcreregex.h"
#include "tests/spreadsheets/xls/biffbuilder.h"
#include "tests/support/testsupport.h"

using lorvane::app::search::SpreadsheetKind;
using lorvane::app::search::TMatchRows;
using lorvane::app::search::TPcreRegEx;

namespace {

// Always caseless, unlike the pattern in the other spreadsheet test.
TPcreRegEx Pattern(const std::string& regex) {
    TPcreRegEx p;
    p.SetRegEx(regex);
    p.SetOptions(lorvane::app::search::preUnGreedy | lorvane::app::search::preCaseLess);
    return p;
}

// The references of the matching cells, or "unreadable".
std::string Search(const std::string& path, const std::string& regex) {
    TPcreRegEx pattern = Pattern(regex);
    TMatchRows rows;
    const auto count = lorvane::app::adapters::SearchSpreadsheet(path, SpreadsheetKind::Xls, pattern, &rows);
    if (!count) return "unreadable";
    std::string out;
    for (const auto r : rows) out.append(r.LineNumber).append(" ");
    // One row per matching cell, so the count and the row list must agree.
    EXPECT_EQ(static_cast<size_t>(*count), rows.size());
    return out;
}

}  // namespace

// A "data:" prefix names the program's own test data; other names are shared samples, and a case
// is skipped when its sample is absent.
TEST(XlsSearch, MatchingCellsOfEveryVersion) {
    struct Case {
        const char* file;
        const char* regex;
        const char* refs;
    } cases[] = {
        {"data:xls/sample.xls", "rep", "S1-A5 S1-B5 S1-A6 S1-B6 "},
        {"data:xls/sample.xls", "second sheet", "S2-C5 "},
        {"data:xls/sample.xls", "^42$", "S1-C3 "},
        {"data:xls/sample.xls", "^true$", "S1-D2 "},
        {"xls/freexl_simple2003_21.xls", "cell5", "B3 "},
        {"xls/poi_testEXCEL_3.xls", "lemons", "A1 "},
        {"xls/xlrd_biff4_no_format_no_window2.xls", "bird", "B3 C3 B16 C16 B24 C24 "},
        {"xls/poi_testEXCEL_5.xls", "squares", "S1-A1 "},
        {"xls/tika_testEXCEL.xls", "^36$", "S1-C11 "},
        {"xls/poi_xor-encryption-abc.xls", "a", "unreadable"},
    };
    for (const Case& c : cases) {
        const std::string file = c.file;
        // rfind(..., 0) == 0 tests for the prefix, and substr(5) drops the five characters of
        // "data:".
        const std::string path = file.rfind("data:", 0) == 0 ? lorvane::testsupport::TestData(file.substr(5))
                                                             : lorvane::testsupport::SharedFixture(file);
        if (path.empty()) continue;  // the shared samples are absent
        EXPECT_EQ(Search(path, c.regex), c.refs) << c.file << " " << c.regex;
    }
}

TEST(XlsSearch, DamagedWorkbooksAreSkipped) {
    const lorvane::testsupport::TempDir dir;
    // The cases are an empty file, plain text, a compound file whose stream has another name, and
    // a BIFF8 stream with one damaged record.
    const std::string cases[] = {
        "",
        "not a workbook",
        lorvane::xlstest::CompoundFile("data", u"Other"),
        lorvane::xlstest::CompoundFile(lorvane::xlstest::Biff8Stream(
            lorvane::xlstest::Rec(0x00FC, lorvane::xlstest::SstHead(1) + lorvane::xlstest::U16(9) + "\x02"),
            {{"S", ""}})),
    };
    // Numbers the files bad0 to bad3 so that each case writes its own file.
    int i = 0;
    for (const std::string& bytes : cases)
        EXPECT_EQ(Search(dir.Write("bad" + std::to_string(i++) + ".xls", bytes), "a"), "unreadable") << i;
}
