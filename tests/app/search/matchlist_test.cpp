#include "app/search/matchlist.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "app/search/searchpattern.h"
#include "app/search/textlines.h"
#include "tests/support/testsupport.h"

using namespace lorvane::app::search;

namespace {

TPcreRegEx Pattern(const std::string& text) {
    TPcreRegEx re;
    re.SetRegEx(text);
    re.SetOptions(PatternOptions(false));
    return re;
}

TEST(MatchList, TextRowsCarryLineNumbersAndEveryMatch) {
    lorvane::testsupport::TempDir dir;
    dir.Write("a.txt", "one cat cat cat\r\nnone\ncat\rdog");
    TResultRow row;
    row.FileName = "a.txt";
    row.Directory = dir.path();
    row.FileType = "T";
    TPcreRegEx re = Pattern("cat");
    TMatchRows rows;
    EXPECT_EQ(BuildMatchRows(row, re, {}, {}, rows), 4);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].LineNumber, "1");
    EXPECT_EQ(rows[0].LineText, "one cat cat cat");
    ASSERT_EQ(rows[0].Marks.size(), 3u);
    EXPECT_EQ(rows[0].Marks[2].offset, 12u);
    EXPECT_EQ(rows[1].LineNumber, "3");

    // A UTF-16 row reads its 8-bit copy.
    dir.Write("copy.txt", "x\ncat");
    row.FileType = "U";
    row.AnsiCopyPath = dir / "copy.txt";
    rows.clear();
    EXPECT_EQ(BuildMatchRows(row, re, {}, {}, rows), 1);
    EXPECT_EQ(rows[0].LineNumber, "2");

    row.AnsiCopyPath = dir / "gone.txt";
    EXPECT_THROW(BuildMatchRows(row, re, {}, {}, rows), std::runtime_error);
}

TEST(MatchList, TextRowsOfALargeFileKeepTheirNumbers) {
    // A file read in several pieces, with every kind of line end and a line
    // longer than a piece: the rows are the file's matching lines with their
    // numbers, and every match counts.
    lorvane::testsupport::TempDir dir;
    std::string text;
    const char* const ends[] = {"\n", "\r\n", "\r"};
    std::mt19937 rng(7);
    for (int i = 0; text.size() < (1200u << 10); ++i) {
        if (i == 3000) text += "cat" + std::string(600u << 10, 'y') + "cat";
        text += std::string(rng() % 200, 'x');
        if (rng() % 5 == 0) text += "cat";
        text += ends[rng() % 3];
    }
    dir.Write("big.txt", text);
    std::vector<std::string> numbers;
    int64_t matches = 0;
    const std::vector<std::string_view> lines = lorvane::app::search::SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        int64_t inLine = 0;
        for (size_t at = lines[i].find("cat"); at != std::string_view::npos; at = lines[i].find("cat", at + 3))
            ++inLine;
        if (inLine > 0) numbers.push_back(std::to_string(i + 1));
        matches += inLine;
    }
    TResultRow row;
    row.FileName = "big.txt";
    row.Directory = dir.path();
    row.FileType = "T";
    TPcreRegEx re = Pattern("cat");
    TMatchRows rows;
    EXPECT_EQ(BuildMatchRows(row, re, {}, {}, rows), matches);
    std::vector<std::string> got;
    for (size_t i = 0; i < rows.size(); ++i) got.emplace_back(rows[i].LineNumber);
    EXPECT_EQ(got, numbers);
}

TEST(MatchList, BinaryExcerptsAreLimitedAndCleaned) {
    lorvane::testsupport::TempDir dir;
    std::string bytes = "123456789cat\t\n\xE9";
    bytes += std::string(200, '\0');
    for (int i = 0; i < 10; ++i) bytes += std::string(70, 'x') + "cat";
    bytes += std::string(100, 'x') + "cat" + std::string(400, 'x');
    dir.Write("b.bin", bytes);
    TResultRow row;
    row.FileName = "b.bin";
    row.Directory = dir.path();
    row.FileType = "B";
    row.FileSize = "     1,000";  // only this much is read back
    TPcreRegEx re = Pattern("cat");
    TMatchRows rows;
    MatchListSettings settings;
    settings.MaxMatches = 5;
    EXPECT_EQ(BuildMatchRows(row, re, {}, settings, rows), 5);
    ASSERT_EQ(rows.size(), 5u);
    // A match at offset 10 starts its excerpt at the first character; the
    // NULs are gone, other excerpt characters show as ".", a tab stays.
    EXPECT_TRUE(rows[0].Excerpt);
    EXPECT_EQ(rows[0].LineNumber, "");
    EXPECT_EQ(rows[0].Marks[0].offset, 9u);
    EXPECT_EQ(rows[0].LineText.substr(0, 15), "123456789cat\t..");
    EXPECT_EQ(rows[1].Marks[0].offset, 60u);
    EXPECT_EQ(rows[1].LineText.size(), 123u);

    // A limit of 0 or below is never reached: all eleven matches in the
    // 1,000 bytes read get an excerpt.
    for (const int limit : {0, -1}) {
        rows.clear();
        settings.MaxMatches = limit;
        EXPECT_EQ(BuildMatchRows(row, re, {}, settings, rows), 11) << limit;
        EXPECT_EQ(rows.size(), 11u) << limit;
    }

    // Matches longer than MaxMatchLen are counted but get no excerpt.
    TPcreRegEx longer = Pattern("x{70}cat");
    rows.clear();
    settings.MaxMatches = 500;
    settings.MaxMatchLen = 50;
    EXPECT_EQ(BuildMatchRows(row, longer, {}, settings, rows), 10);
    EXPECT_TRUE(rows.empty());
}

TEST(MatchList, RowsKeepOnlyTheShownPartOfALine) {
    lorvane::testsupport::TempDir dir;
    // One long line: matches before, across and after the kept part; all
    // of them count.
    dir.Write("one.txt", "cat" + std::string(5, 'x') + "cat" + std::string(100, 'y') + "cat\nno\n");
    TResultRow row;
    row.FileName = "one.txt";
    row.Directory = dir.path();
    row.FileType = "T";
    TPcreRegEx re = Pattern("cat");
    TMatchRows rows(10);
    EXPECT_EQ(BuildMatchRows(row, re, {}, {}, rows), 3);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].LineNumber, "1");
    EXPECT_EQ(rows[0].LineText, "catxxxxxca");
    EXPECT_EQ(std::vector<MatchMark>(rows[0].Marks.begin(), rows[0].Marks.end()),
              (std::vector<MatchMark>{{0, 3}, {8, 2}}));
}

TEST(MatchRows, RowsReadBackAsAdded) {
    // Equal neighbours share their storage; every row still reads as its own.
    const TMatchRow added[] = {
        {"A1", "cat", {{0, 3}}, false}, {"A2", "cat", {{0, 3}}, false},
        {"A3", "cat", {}, true},        {"", "a cat", {{2, 3}}, true},
        {"A5", "", {}, false},          {std::string(300, '9'), std::string(5000, 'c'), {{4990, 30}, {4999, 1}}, false},
    };
    TMatchRows rows;
    for (const TMatchRow& r : added) rows.Add(r);
    ASSERT_EQ(rows.size(), std::size(added));
    for (size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string caption = added[i].LineNumber.substr(0, 255);
        const std::string text = added[i].LineText.substr(0, TMatchRows::kMaxLineChars);
        EXPECT_EQ(rows[i].LineNumber, caption);
        EXPECT_EQ(rows[i].LineText, text);
        EXPECT_EQ(rows[i].Excerpt, added[i].Excerpt);
        std::vector<MatchMark> marks;
        for (const MatchMark& m : added[i].Marks)
            if (m.offset < text.size())
                marks.push_back({m.offset, std::min<uint32_t>(m.length, text.size() - m.offset)});
        EXPECT_EQ(std::vector<MatchMark>(rows[i].Marks.begin(), rows[i].Marks.end()), marks);
    }
    rows.clear();
    EXPECT_TRUE(rows.empty());
}

}  // namespace
