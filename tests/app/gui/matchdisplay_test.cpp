/*
 * Tests the helpers that show a search result: which file a row's matches are read from, the label
 * naming a file or archive member, the print records built from match lines, and the cells of the
 * match list model. Rows are built by the two helpers below with only the fields each case needs,
 * so each test sets just what it checks.
 */
#include <gtest/gtest.h>

#include "app/gui/matchdisplay.h"
#include "app/gui/matchlistmodel.h"
#include "app/gui/richtextdelegate.h"

namespace {

// Only the folder, the name and a one-letter type are set; every other path is left empty, so
// MatchSourcePath falls back to folder plus name until a test fills one in.
lorvane::app::search::TResultRow Row(std::string dir, std::string name) {
    lorvane::app::search::TResultRow r;
    r.Directory = std::move(dir);
    r.FileName = std::move(name);
    r.FileType.assign(1, 'T');
    return r;
}

// The rows keep the order given, since the tests index the results by position.
lorvane::app::search::TMatchRows Rows(std::initializer_list<lorvane::app::search::TMatchRow> rows) {
    lorvane::app::search::TMatchRows out;
    for (const lorvane::app::search::TMatchRow& r : rows) out.Add(r);
    return out;
}

// The preference is traced one step at a time: PdfTextPath beats DocTextPath, which beats
// MemberPath, which beats folder plus name. The spreadsheet check matches the extension in any
// letter case and only on the last component, so "/a.xls/b" does not count.
TEST(MatchDisplayTest, SourcePathPrefersConvertedText) {
    lorvane::app::search::TResultRow r = Row("/a/", "x.pdf");
    EXPECT_EQ(lorvane::MatchSourcePath(r), "/a/x.pdf");
    r.MemberPath = "/tmp/run/x.zip/x.pdf";
    EXPECT_EQ(lorvane::MatchSourcePath(r), "/tmp/run/x.zip/x.pdf");
    r.DocTextPath = "/tmp/run/DX1";
    EXPECT_EQ(lorvane::MatchSourcePath(r), "/tmp/run/DX1");
    r.PdfTextPath = "/tmp/run/PDF1";
    EXPECT_EQ(lorvane::MatchSourcePath(r), "/tmp/run/PDF1");
    EXPECT_TRUE(lorvane::IsSpreadsheetPath("/a/b.XlSx"));
    EXPECT_TRUE(lorvane::IsSpreadsheetPath("/a/b.ods"));
    EXPECT_FALSE(lorvane::IsSpreadsheetPath("/a.xls/b"));
}

// A member is named by its own name with its archive's path in brackets, never by its copy in the
// run folder.
TEST(MatchDisplayTest, LabelNamesTheArchiveForAMember) {
    lorvane::app::search::TResultRow r = Row("/home/u/", "notes.txt");
    EXPECT_EQ(lorvane::MatchesLabel(r), "Matches in: /home/u/notes.txt");
    lorvane::app::search::TResultRow m = Row("/A/docs.zip", "report.pdf");
    m.MemberPath = "/tmp/run/docs.zip/report.pdf";
    EXPECT_EQ(lorvane::MatchesLabel(m), "Matches in: report.pdf (in /A/docs.zip)");
}

// Worked trim: the line starts with two spaces and a tab, so both marks move back by 3, from 7 and
// 15 to 4 and 12. The trailing space and the \x01 are dropped too. A count of 1 still reads "1
// matches".
TEST(PrintFeedTest, FileNameCountAndTrimmedSpans) {
    lorvane::app::search::TResultRow r = Row("/d/", "a.txt");
    lorvane::app::search::TMatchRow line;
    line.LineNumber = "7";
    line.LineText = "  \tone cat two cat \x01";
    line.Marks = {{7, 3}, {15, 3}};
    const auto recs = lorvane::PrintMatchRecords(r, 1, Rows({line}));
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0].FileName, "/d/a.txt - 1 matches");
    EXPECT_EQ(recs[0].LineNumber, "7");
    EXPECT_EQ(recs[0].MatchText, "one cat two cat");
    ASSERT_EQ(recs[0].Spans.size(), 2u);
    EXPECT_EQ(recs[0].Spans[0].offset, 4u);
    EXPECT_EQ(recs[0].Spans[1].offset, 12u);
    EXPECT_EQ(recs[0].Spans[1].length, 3u);
    EXPECT_FALSE(recs[0].Spans[0].yellow);
    EXPECT_STREQ(lorvane::kPrintFontName, "Arial");
    EXPECT_EQ(lorvane::kPrintFontSize, 10);
}

// An excerpt has no line number and its marks are yellow and bold. In " x", the mark {0, 2} covers
// the leading blank, so after trimming it becomes {0, 1} over "x" alone.
TEST(PrintFeedTest, ExcerptsAreYellowAndMembersGetASeparator) {
    lorvane::app::search::TResultRow m = Row("/A/docs.zip", "report.bin");
    m.MemberPath = "/tmp/run/docs.zip/report.bin";
    lorvane::app::search::TMatchRow ex;
    ex.LineText = "..cat.. ";
    ex.Marks = {{2, 3}};
    ex.Excerpt = true;
    lorvane::app::search::TMatchRow blankEdge;  // a mark cut by the trimming keeps only its inner part
    blankEdge.LineText = " x";
    blankEdge.Marks = {{0, 2}};
    const auto recs = lorvane::PrintMatchRecords(m, 4, Rows({ex, blankEdge}));
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].FileName, "/A/docs.zip/report.bin - 4 matches");
    EXPECT_EQ(recs[0].LineNumber, "");
    ASSERT_EQ(recs[0].Spans.size(), 1u);
    EXPECT_TRUE(recs[0].Spans[0].yellow);
    EXPECT_TRUE(recs[0].Spans[0].bold);
    EXPECT_EQ(recs[1].MatchText, "x");
    ASSERT_EQ(recs[1].Spans.size(), 1u);
    EXPECT_EQ(recs[1].Spans[0].offset, 0u);
    EXPECT_EQ(recs[1].Spans[0].length, 1u);
}

// The byte \xE9 comes out as é, so the line bytes are read as Latin-1. Columns 1 and 2 hold the
// same text, and only column 1 carries the marks, with the excerpt flag as their third field.
// Passing true to SetRows adds a third row after the two matches: its first two cells hold a
// single space, and its third holds nothing.
TEST(MatchListModelTest, CellsCarryTextMarksAndPlainText) {
    lorvane::TMatchListModel model;
    lorvane::app::search::TMatchRow text;
    text.LineNumber = "12";
    text.LineText = "caf\xE9 cat cat";
    text.Marks = {{5, 3}, {9, 3}};
    lorvane::app::search::TMatchRow ex;
    ex.LineText = "..x..";
    ex.Marks = {{2, 1}};
    ex.Excerpt = true;
    model.SetRows(Rows({text, ex}), true);
    ASSERT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.index(0, 0).data().toString(), QStringLiteral("12"));
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("caf\u00E9 cat cat"));
    EXPECT_EQ(model.index(0, 2).data().toString(), QStringLiteral("caf\u00E9 cat cat"));
    const auto marks = model.index(0, 1).data(lorvane::kMarksRole).value<lorvane::TMarks>();
    EXPECT_EQ(marks, (lorvane::TMarks{{5, 3, false}, {9, 3, false}}));
    const auto exMarks = model.index(1, 1).data(lorvane::kMarksRole).value<lorvane::TMarks>();
    EXPECT_EQ(exMarks, (lorvane::TMarks{{2, 1, true}}));
    EXPECT_EQ(model.index(2, 0).data().toString(), QStringLiteral(" "));
    EXPECT_EQ(model.index(2, 1).data().toString(), QStringLiteral(" "));
    EXPECT_FALSE(model.index(2, 2).data().isValid());
}

// The cells are cut to 4000 characters. The mark at 100003 lies past the cut and is dropped, and
// only {0, 3} is kept.
TEST(MatchListModelTest, AVeryLongLineShowsItsStartOnly) {
    lorvane::TMatchListModel model;
    lorvane::app::search::TMatchRow row;
    row.LineNumber = "1";
    row.LineText = "cat" + std::string(100000, 'x') + "cat";
    row.Marks = {{0, 3}, {100003, 3}};
    model.SetRows(Rows({row}), false);
    // The row keeps what is shown, not the whole line.
    EXPECT_EQ(model.index(0, 1).data().toString().size(), 4000);
    EXPECT_EQ(model.index(0, 2).data().toString().size(), 4000);
    const auto marks = model.index(0, 1).data(lorvane::kMarksRole).value<lorvane::TMarks>();
    EXPECT_EQ(marks, (lorvane::TMarks{{0, 3, false}}));
}

}  // namespace
