// Spreadsheets through the whole search: the engine with the program's
// services over a folder of real workbooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/adapters/standardservices.h"
#include "app/search/matchlist.h"
#include "app/search/searchengine.h"
#include "platform/files/runfolder.h"
#include "tests/spreadsheets/sheetdump.h"
#include "tests/spreadsheets/zipbuilder.h"
#include "tests/support/testsupport.h"

using namespace lorvane::app::search;

namespace {

class QuietHost : public SearchHost {
public:
    std::vector<std::string> messages;
    void ShowMessage(MessageKind, const std::string&, const std::string& text) override { messages.push_back(text); }
};

}  // namespace

TEST(SpreadsheetSearch, FindsCellsOfRealWorkbooksAndSkipsBrokenOnes) {
    lorvane::testsupport::TempDir tree;
    lorvane::testsupport::TempDir tempParent;
    lorvane::platform::RunFolder run(tempParent.path());
    tree.Write("book.xlsx", lorvane::testsupport::ReadFile(lorvane::sheettest::SheetData("sample.xlsx")));
    tree.Write("book.ods", lorvane::testsupport::ReadFile(lorvane::sheettest::SheetData("sample.ods")));
    std::string broken = lorvane::sheettest::MinimalXlsx({"<row><c r=\"A1\"><v>chips</v></c></row>"});
    broken[broken.find("xl/workbook.xml") + 20] ^= 0x55;
    tree.Write("broken.xlsx", broken);
    tree.Write("notes.txt", "fish and chips\n");

    SearchEngine engine(run, lorvane::testsupport::BinDir(), lorvane::app::adapters::StandardServices());
    QuietHost host;
    SearchRequest request;
    request.folder = tree.path();
    request.searchText = "chips|42";
    ASSERT_EQ(engine.Search(request, host), SearchOutcome::Found);
    EXPECT_TRUE(host.messages.empty());

    std::vector<std::string> found;
    for (const TResultRow& row : engine.Rows()) found.push_back(row.FileName + "=" + row.NumMatches);
    // Matching cells, not matches: "fish & chips" and 42 in each workbook.
    EXPECT_EQ(found, (std::vector<std::string>{"book.ods=2", "book.xlsx=2", "notes.txt=1"}));
    // The broken workbook is not counted as searched, and shows nothing.
    EXPECT_EQ(engine.FilesSearched(), 3);

    for (const TResultRow& row : engine.Rows()) {
        if (row.FileName == "notes.txt") continue;
        TMatchRows rows;
        EXPECT_EQ(BuildMatchRows(row, engine.PcreRegEx1(), engine.Services(), MatchListSettings(), rows), 2);
        ASSERT_EQ(rows.size(), 2u) << row.FileName;
        EXPECT_EQ(rows[0].LineNumber, "S1-B3");
        EXPECT_EQ(rows[0].LineText, "fish & chips");
        ASSERT_EQ(rows[0].Marks.size(), 1u);
        EXPECT_EQ(rows[0].Marks[0].offset, 7u);
        EXPECT_EQ(rows[1].LineNumber, "S1-C3");
    }
}

// A cell longer than the .ods reader keeps: a match past the cut is not
// found, and the notice at the end of the search says that a workbook was
// cut rather than leaving the result to look whole.
TEST(SpreadsheetSearch, AWorkbookCutByItsReaderIsCounted) {
    lorvane::testsupport::TempDir tree;
    lorvane::testsupport::TempDir tempParent;
    lorvane::platform::RunFolder run(tempParent.path());
    const auto ods = [](const std::string& text) {
        return lorvane::sheettest::ZipBuilder()
            .Add("mimetype", "application/vnd.oasis.opendocument.spreadsheet", false)
            .Add("content.xml",
                 "<office:document-content><office:body><office:spreadsheet><table:table><table:table-row>"
                 "<table:table-cell><text:p>" +
                     text +
                     "</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet>"
                     "</office:body></office:document-content>")
            .Build();
    };
    tree.Write("cut.ods", ods(std::string(1 << 20, 'a') + "needle"));
    tree.Write("whole.ods", ods("a needle"));

    SearchEngine engine(run, lorvane::testsupport::BinDir(), lorvane::app::adapters::StandardServices());
    QuietHost host;
    SearchRequest request;
    request.folder = tree.path();
    request.searchText = "needle";
    ASSERT_EQ(engine.Search(request, host), SearchOutcome::Found);
    ASSERT_EQ(engine.Rows().size(), 1u);
    EXPECT_EQ(engine.Rows()[0].FileName, "whole.ods");
    EXPECT_EQ(engine.PassedOver().Count(PassedOverReason::WorkbookCut), 1);
    EXPECT_EQ(engine.PassedOver().Text(), "Cut at the size limit: 1 workbook");
}
