/*
 * Drives TReport end to end over the file-list and matches templates. Each test fills a TMemTable,
 * builds a report with a fixed clock and a quoted Heading, and calls PrepareReport. It then
 * inspects the laid-out pages (bands, text boxes and rules) or the bytes each exporter produces.
 * Text, CSV, HTML and RTF are checked in memory, while PDF and XLS go through Export to a file and
 * are read back with external tools or with the spreadsheet and compound-file readers. The helpers
 * near the end measure where drawn text leaves ink and where a PDF places its words.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>

#include "platform/files/filesizesignal.h"
#include "platform/locale/locale.h"
#include "platform/report/compoundwriter.h"
#include "platform/report/exportfilters.h"
#include "platform/report/report.h"
#include "platform/report/reportdatetime.h"
#include "platform/report/textmetrics.h"
#include "platform/storage/compoundfile.h"
#include "spreadsheets/model/variant.h"
#include "spreadsheets/xls/msexcel.h"
#include "tests/support/testsupport.h"

namespace {

using lorvane::platform::report::TBandKind;
using lorvane::platform::report::TExportFilter;
using lorvane::platform::report::TFieldKind;
using lorvane::platform::report::TMemTable;
using lorvane::platform::report::TReport;
using lorvane::platform::report::TRichRun;
using lorvane::platform::report::TTemplate;

// Field sizes of the file list. Values longer than a size are cut by TMemTable before the report
// sees them, so FileType keeps one character.
TMemTable FilesTable() {
    return TMemTable("tblFiles", {{"FileName", 250, TFieldKind::String},
                                  {"Directory", 250, TFieldKind::String},
                                  {"FileDate", 20, TFieldKind::String},
                                  {"NumMatches", 6, TFieldKind::String},
                                  {"FileType", 1, TFieldKind::String},
                                  {"FileSize", 15, TFieldKind::String}});
}

TMemTable MatchesTable() {
    return TMemTable("tblMatches", {{"FileName", 300, TFieldKind::String},
                                    {"MatchText", 1000, TFieldKind::RichText},
                                    {"LineNumber", 17, TFieldKind::String}});
}

// Posts one complete file row. Directory and date are fixed so that column positions can be
// compared between rows, and the match count defaults to "2", which later tests read back as a
// number.
void AddFile(TMemTable& t, const QString& name, const QString& size, const QString& matches = QStringLiteral("2")) {
    t.Append();
    t.SetField("FileName", name);
    t.SetField("Directory", QStringLiteral("/data/"));
    t.SetField("FileDate", QStringLiteral("12/14/2026  9:30"));
    t.SetField("NumMatches", matches);
    t.SetField("FileType", QStringLiteral("T"));
    t.SetField("FileSize", size);
    t.Post();
}

// Posts one match row. MatchText is the only rich field, so its runs are moved into SetRichField,
// while the other two fields are plain.
void AddMatch(TMemTable& t, const QString& file, const QString& line, const QString& text, std::vector<TRichRun> runs) {
    t.Append();
    t.SetField("FileName", file);
    t.SetRichField("MatchText", text, std::move(runs));
    t.SetField("LineNumber", line);
    t.Post();
}

// A fixed clock makes the header's date reproducible: 9:05:07 on that day prints as "12/14/2026
// 9:05 AM", because the short time of the default locale drops the seconds.
QDateTime FixedNow() { return QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7)); }

class ReportTest : public ::testing::Test {
protected:
    // Every test starts and ends with a default LocaleInfo, so that date, time and number formats
    // in the expectations never depend on a locale set by an earlier test.
    void SetUp() override { lorvane::platform::SetLocale(lorvane::platform::LocaleInfo{}); }
    void TearDown() override { lorvane::platform::SetLocale(lorvane::platform::LocaleInfo{}); }

    // Opens the fixture's file table and adds rows f0.txt, f1.txt and so on, each with the
    // right-aligned size "     1,234". It then prepares the report so that Pages and every export
    // can be used at once. Rows are added after any the test already posted.
    std::unique_ptr<TReport> Files(int rows) {
        files.Open();
        for (int i = 0; i < rows; ++i) AddFile(files, QStringLiteral("f%1.txt").arg(i), QStringLiteral("     1,234"));
        auto r = std::make_unique<TReport>(TTemplate::FileList, files);
        r->SetClock(FixedNow);
        r->SetVariable("Heading",
                       lorvane::platform::report::QuotedStr(QStringLiteral("Search for: \"abc\" in /data/*.txt")));
        r->PrepareReport();
        return r;
    }

    // Adds three matches in two files. The last has no line number and a non-ASCII character, and
    // its run sets the final TRichRun flag, the highlight one the memtable test reads back. The
    // Heading holds both quote kinds to exercise quoting on every export path.
    std::unique_ptr<TReport> Matches() {
        matches.Open();
        AddMatch(matches, QStringLiteral("/data/a.txt - 2 matches"), QStringLiteral("1"), QStringLiteral("one cat"),
                 {TRichRun{4, 3, true, false}});
        AddMatch(matches, QStringLiteral("/data/a.txt - 2 matches"), QStringLiteral("3"),
                 QStringLiteral("cat, \"dog\""), {TRichRun{0, 3, true, false}});
        AddMatch(matches, QStringLiteral("/data/b.bin - 1 matches"), QString(),
                 QString::fromUtf8("..caf\xC3\xA9 cat.."), {TRichRun{7, 3, true, true}});
        auto r = std::make_unique<TReport>(TTemplate::Matches, matches);
        r->SetClock(FixedNow);
        r->SetVariable("Heading",
                       lorvane::platform::report::QuotedStr(QStringLiteral("Search for: \"it's\" in /data/*.*")));
        r->PrepareReport();
        return r;
    }

    // Collects a page's bands of one kind in layout order. The pointers stay valid only as long as
    // the page they point into.
    static std::vector<const lorvane::platform::report::TReportBand*> Bands(
        const lorvane::platform::report::TReportPage& page, TBandKind kind) {
        std::vector<const lorvane::platform::report::TReportBand*> out;
        for (const auto& b : page.bands) {
            if (b.kind == kind) out.push_back(&b);
        }
        return out;
    }

    // Each test gets fresh tables and a temporary directory for exported files; Files() and
    // Matches() open and fill these members.
    TMemTable files = FilesTable();
    TMemTable matches = MatchesTable();
    lorvane::testsupport::TempDir dir;
};

// QuotedStr wraps the text in single quotes and doubles each one inside, so "it's 'x'" becomes
// "it''s ''x''". EvaluateStringLiteral reverses that exactly.
TEST_F(ReportTest, HeadingLiteralKeepsSingleQuotes) {
    const QString text = QStringLiteral("Search for: \"it's 'x'\" in /*.txt");
    EXPECT_EQ(lorvane::platform::report::QuotedStr(text), QStringLiteral("'Search for: \"it''s ''x''\" in /*.txt'"));
    EXPECT_EQ(lorvane::platform::report::EvaluateStringLiteral(lorvane::platform::report::QuotedStr(text)), text);
    // A single quote that is not doubled inside the literal makes it invalid, so the result has no
    // value.
    EXPECT_FALSE(lorvane::platform::report::EvaluateStringLiteral(QStringLiteral("'it's'")).has_value());
    TReport r(TTemplate::FileList, files);
    r.SetVariable("Heading", lorvane::platform::report::QuotedStr(text));
    // Variable returns the evaluated text, not the quoted literal that was passed in.
    EXPECT_EQ(r.Variable("Heading"), text);
}

// The file list prints on landscape letter paper, 279.4 mm wide. The header's date box sits 193 mm
// and its page box 238.8 mm right of the 12.7 mm left margin.
TEST_F(ReportTest, FileListOfThreeRowsIsOneLandscapePage) {
    const auto r = Files(3);
    const lorvane::platform::report::TPreparedReport& p = r->Pages();
    EXPECT_TRUE(p.landscape);
    EXPECT_DOUBLE_EQ(p.paper.width(), 279.4);
    ASSERT_EQ(p.pages.size(), 1u);
    const auto rows = Bands(p.pages[0], TBandKind::Data);
    ASSERT_EQ(rows.size(), 3u);
    const auto header = Bands(p.pages[0], TBandKind::PageHeader);
    ASSERT_EQ(header.size(), 1u);
    ASSERT_EQ(header[0]->texts.size(), 3u);
    EXPECT_EQ(header[0]->texts[0].text, QStringLiteral("Search for: \"abc\" in /data/*.txt"));
    EXPECT_EQ(header[0]->texts[1].text, QStringLiteral("12/14/2026 9:05 AM"));
    EXPECT_EQ(header[0]->texts[2].text, QStringLiteral("Page 1"));
    EXPECT_DOUBLE_EQ(header[0]->texts[1].box.x(), 12.7 + 193);
    EXPECT_DOUBLE_EQ(header[0]->texts[2].box.x(), 12.7 + 238.8);
    ASSERT_EQ(header[0]->lines.size(), 1u);
    // The header's rule lies 7.6 mm below the header's top, which is at the 7.62 mm top margin.
    EXPECT_NEAR(header[0]->lines[0].y1(), 7.62 + 7.6, 1e-9);
    // Columns where the template puts them, the first row below the 17.8 mm header.
    EXPECT_NEAR(rows[0]->top, 7.62 + 17.8, 1e-9);
    // Rows without wrapped text follow each other at the template's 5.1 mm band height.
    EXPECT_NEAR(rows[1]->top - rows[0]->top, 5.1, 1e-9);
    ASSERT_EQ(rows[0]->texts.size(), 6u);
    // Band texts follow the template's column order, not the table's field order. Index 1 is the
    // directory at 64.8 mm, and index 4 is the right-aligned size at 201.9 mm.
    EXPECT_DOUBLE_EQ(rows[0]->texts[1].box.x(), 12.7 + 64.8);
    EXPECT_DOUBLE_EQ(rows[0]->texts[4].box.x(), 12.7 + 201.9);
    EXPECT_TRUE(rows[0]->texts[4].alignRight);
    const auto titles = Bands(p.pages[0], TBandKind::ColumnHeader);
    ASSERT_EQ(titles.size(), 1u);
    EXPECT_EQ(titles[0]->texts[0].text, QStringLiteral("File Name"));
    EXPECT_EQ(titles[0]->texts[5].text, QStringLiteral("Date/Time"));
}

// 80 rows split as 34 + 34 + 12 over three pages. Each page repeats the page header with its own
// number, and every band ends above the paper's 215.9 mm height less the 12.7 mm bottom margin.
TEST_F(ReportTest, LongFileListRunsOverPagesWithTheirHeaders) {
    const auto r = Files(80);
    const lorvane::platform::report::TPreparedReport& p = r->Pages();
    ASSERT_EQ(p.pages.size(), 3u);  // 34 rows fit below a header
    size_t rows = 0;
    for (size_t i = 0; i < p.pages.size(); ++i) {
        rows += Bands(p.pages[i], TBandKind::Data).size();
        const auto header = Bands(p.pages[i], TBandKind::PageHeader);
        ASSERT_EQ(header.size(), 1u);
        EXPECT_EQ(header[0]->texts[2].text, QStringLiteral("Page %1").arg(i + 1));
        for (const auto& band : p.pages[i].bands) EXPECT_LE(band.top + band.height, 215.9 - 12.7 + 1e-6);
    }
    EXPECT_EQ(rows, 80u);
    EXPECT_EQ(Bands(p.pages[0], TBandKind::Data).size(), 34u);
}

// With no rows the report still has one page, carrying its header and titles but no data bands.
TEST_F(ReportTest, AnEmptyTableStillGivesAPage) {
    const auto r = Files(0);
    ASSERT_EQ(r->Pages().pages.size(), 1u);
    EXPECT_TRUE(Bands(r->Pages().pages[0], TBandKind::Data).empty());
}

// The long row is posted before Matches() adds its three, so its group comes first. Groups keep
// the order in which rows arrive rather than being sorted by name.
TEST_F(ReportTest, MatchesAreGroupedByFileAndRowsGrow) {
    matches.Open();
    // A long line wraps in its 180.3 mm box and its row grows with it.
    AddMatch(matches, QStringLiteral("/d/long.txt - 1 matches"), QStringLiteral("9"), QString(600, QLatin1Char('w')),
             {});
    // Matches() reopens the same table and appends to it, keeping the row added above.
    const auto r = Matches();
    const lorvane::platform::report::TPreparedReport& p = r->Pages();
    EXPECT_FALSE(p.landscape);
    ASSERT_EQ(p.pages.size(), 1u);
    const auto groups = Bands(p.pages[0], TBandKind::GroupHeader);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0]->texts[0].text, QStringLiteral("/d/long.txt - 1 matches"));
    EXPECT_EQ(groups[1]->texts[0].text, QStringLiteral("/data/a.txt - 2 matches"));
    EXPECT_EQ(groups[2]->texts[0].text, QStringLiteral("/data/b.bin - 1 matches"));
    EXPECT_TRUE(groups[0]->texts[0].bold);
    EXPECT_EQ(Bands(p.pages[0], TBandKind::GroupFooter).size(), 3u);
    const auto rows = Bands(p.pages[0], TBandKind::Data);
    ASSERT_EQ(rows.size(), 4u);
    // The 600 'w' wrap in the text box, so the first row grows past three 4 mm lines, while the
    // next, one line long, keeps 5.1 mm.
    EXPECT_GT(rows[0]->height, 3 * 4.0);
    EXPECT_NEAR(rows[1]->height, 5.1, 1e-9);
    EXPECT_DOUBLE_EQ(rows[1]->texts[1].box.x(), 12.7 + 14);
    // Row 3 is the b.bin match, whose single run keeps its highlight flag into the laid-out text.
    ASSERT_EQ(rows[3]->texts[1].runs.size(), 1u);
    EXPECT_TRUE(rows[3]->texts[1].runs[0].highlight);
    const auto header = Bands(p.pages[0], TBandKind::PageHeader);
    EXPECT_EQ(header[0]->texts[0].text, QStringLiteral("Search for: \"it's\" in /data/*.*"));
}

// ExportText writes no form feed between pages and no blank line, and it ends lines with CRLF, so
// splitting on '\n' leaves a trailing '\r'. The non-ASCII character becomes one Windows-1252 byte.
TEST_F(ReportTest, PlainTextHasNoEmptyLinesNoPageBreaksAndIsAnsi) {
    const auto r = Matches();
    const QByteArray text = lorvane::platform::report::ExportText(r->Pages());
    EXPECT_FALSE(text.contains('\f'));
    EXPECT_FALSE(text.contains("\r\n\r\n"));
    const QList<QByteArray> lines = text.split('\n');
    ASSERT_GE(lines.size(), 6);
    EXPECT_TRUE(lines[0].startsWith("Search for: \"it's\" in /data/*.*"));
    EXPECT_TRUE(lines[0].trimmed().endsWith("Page 1"));
    EXPECT_EQ(lines[1], "/data/a.txt - 2 matches\r");
    // The line number is padded with spaces up to the column where the text box starts.
    EXPECT_TRUE(lines[2].startsWith("1      one cat")) << lines[2].toStdString();
    EXPECT_TRUE(text.contains("..caf\xE9 cat.."));  // Windows-1252, not UTF-8
}

TEST_F(ReportTest, FileListTextKeepsItsColumns) {
    const auto r = Files(2);
    const QList<QByteArray> lines = lorvane::platform::report::ExportText(r->Pages()).split('\n');
    // The final CRLF leaves an empty fifth element after the split. TextColumns converts the
    // directory's 64.8 mm offset into the character column where it starts.
    ASSERT_EQ(lines.size(), 5);  // header, titles, two rows, and the end
    EXPECT_TRUE(lines[1].startsWith("File Name"));
    EXPECT_EQ(lines[2].indexOf("/data/"), lorvane::platform::report::TextColumns(64.8));
    EXPECT_EQ(lines[4], "");
}

// An export past the file size limit (ulimit -f) fails with its message in a
// program started as the window is, instead of ending it, and the file
// that was there stays as it was.
TEST_F(ReportTest, ExportPastTheFileSizeLimitIsReported) {
    // 400 rows make a text export well over the 8 KiB limit set below.
    const auto r = Files(400);
    lorvane::testsupport::TempDir dir;
    const std::string path = dir.Write("list.txt", "old");
    // The limit is set and the export runs in a forked child, so the limit and any signal affect
    // only the child. The result comes back as an exit status: 0 for the expected message, 2 for
    // another message, 1 if nothing was thrown and 3 if the limit could not be set.
    const pid_t pid = ::fork();
    if (pid == 0) {
        lorvane::platform::IgnoreFileSizeSignal();  // what main() does first
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        // Only the soft limit is lowered, which setrlimit allows without privileges; the hard
        // limit stays as getrlimit returned it.
        limit.rlim_cur = 8 * 1024;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
        try {
            // The error must name the path and strerror(EFBIG). _exit in the child skips atexit
            // handlers and stdio flushing, which belong to the parent's test run.
            r->Export(TExportFilter::Text, QString::fromStdString(path));
        } catch (const std::runtime_error& e) {
            ::_exit(std::string(e.what()) == "Cannot write file \"" + path + "\". " + std::strerror(EFBIG) ? 0 : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child killed by a signal means the write over the limit ended the process instead of
    // failing.
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(lorvane::testsupport::ReadFile(path), "old");
    // The directory holds only the original file, untouched, so no partial or temporary file was
    // left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator{}), 1);
}

// A file list whose values and titles are wider than their printed columns:
// a long name, a long date, a four-digit count under "Matches".
TEST_F(ReportTest, FileListTextAndHtmlKeepEveryCharacter) {
    // Both this name and the date below are wider than their printed columns.
    const QString name = QStringLiteral("a-rather-long-file-name-that-the-column-cuts-when-printed.txt");
    const QString date = QStringLiteral("2026-12-14  21:37");
    files.Open();
    AddFile(files, name, QStringLiteral("    12,345"), QStringLiteral("1234"));
    // The second row is built by hand to vary the date, the type ("U") and the right-aligned size.
    files.Append();
    files.SetField("FileName", QStringLiteral("b.txt"));
    files.SetField("Directory", QStringLiteral("/data/"));
    files.SetField("FileDate", date);
    files.SetField("NumMatches", QStringLiteral("7"));
    files.SetField("FileType", QStringLiteral("U"));
    files.SetField("FileSize", QStringLiteral("         1"));
    files.Post();
    TReport r(TTemplate::FileList, files);
    r.SetClock(FixedNow);
    r.SetVariable("Heading", lorvane::platform::report::QuotedStr(QStringLiteral("Search for: \"x\" in /data/*.*")));
    r.PrepareReport();

    const QList<QByteArray> lines = lorvane::platform::report::ExportText(r.Pages()).split('\n');
    ASSERT_EQ(lines.size(), 5);
    const QByteArray& titles = lines[1];
    for (const char* title : {"File Name", "Directory", "Matches", "Type", "Size", "Date/Time"}) {
        EXPECT_TRUE(titles.contains(title)) << title << " in " << titles.toStdString();
    }
    // The whole name is followed by a space, so the text export widens a column rather than
    // cutting its value.
    EXPECT_TRUE(lines[2].startsWith(name.toLatin1() + ' ')) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].contains(date.toLatin1())) << lines[3].toStdString();
    // Titles and values still share their columns: left-aligned ones start
    // together, right-aligned ones end together.
    EXPECT_EQ(lines[2].indexOf("/data/"), titles.indexOf("Directory"));
    // Worked positions: "1234" ends where the title "Matches" ends (seven letters later), the lone
    // "7" sits under its final 's', and "U" starts where "Type" starts.
    EXPECT_EQ(lines[3].indexOf(date.toLatin1()), titles.indexOf("Date/Time"));
    EXPECT_EQ(lines[2].indexOf("1234") + 4, titles.indexOf("Matches") + 7);
    EXPECT_EQ(lines[3].indexOf("7 "), titles.indexOf("Matches") + 6);
    EXPECT_EQ(lines[3].indexOf(" U ") + 1, titles.indexOf("Type"));
    // The Matches column ends before the Type column begins, so the two never run together.
    EXPECT_LT(titles.indexOf("Matches") + 7, titles.indexOf("Type"));

    // Every unwrapped box of the HTML is at least as wide as its text.
    const QString html = QString::fromUtf8(lorvane::platform::report::ExportHtml(r.Pages()));
    // Captures the width, font size, bold flag and text of each unwrapped ("nw") box, the ones
    // that must hold their text on one line.
    const QRegularExpression box(
        QStringLiteral("<div class=\"t nw\" style=\"[^\"]*width:([0-9.]+)mm;[^\"]*"
                       "font-size:([0-9.]+)pt(;font-weight:bold)?[^\"]*\">([^<]*)</div>"));
    int boxes = 0;
    for (const QRegularExpressionMatch& m : box.globalMatch(html)) {
        ++boxes;
        // The heading's quotes are written as &quot; and must be restored before the text is
        // measured.
        const QString text = m.captured(4).replace(QStringLiteral("&quot;"), QStringLiteral("\""));
        const double need =
            lorvane::platform::report::TextWidthMm(text, m.captured(2).toDouble(), !m.captured(3).isEmpty());
        // The 0.01 mm slack covers widths written with two decimals.
        EXPECT_GE(m.captured(1).toDouble() + 0.01, need) << text.toStdString();
    }
    // Expected boxes: 3 in the page header, 6 column titles and 6 for each of the two rows.
    EXPECT_EQ(boxes, 3 + 6 + 2 * 6);
}

// The HTML boxes of a file list whose name, folder and count are wider than
// their printed columns: each column takes its widest box and its title
// along, the columns after it move right, and the page widens to its widest
// row, so that no two boxes overlap and none is cut.
TEST_F(ReportTest, HtmlColumnsMakeRoomForTheirWidestBox) {
    const QString name = QStringLiteral("a-file-name-of-seventy-three-characters-that-runs-past-its-own-column.txt");
    ASSERT_EQ(name.size(), 73);
    // The folder is 6 + 140 + 1 = 147 characters, wide enough to push its row past the paper's
    // width.
    const QString folder = QStringLiteral("/data/") + QString(140, QLatin1Char('d')) + QStringLiteral("/");
    files.Open();
    AddFile(files, name, QStringLiteral("         1"), QStringLiteral("123456"));
    files.Append();
    files.SetField("FileName", QStringLiteral("b.txt"));
    files.SetField("Directory", folder);
    files.SetField("FileDate", QStringLiteral("12/14/2026  9:30"));
    files.SetField("NumMatches", QStringLiteral("7"));
    files.SetField("FileType", QStringLiteral("T"));
    files.SetField("FileSize", QStringLiteral("         2"));
    files.Post();
    TReport r(TTemplate::FileList, files);
    r.SetClock(FixedNow);
    r.SetVariable("Heading", lorvane::platform::report::QuotedStr(QStringLiteral("Search for: \"x\" in /data/*.*")));
    r.PrepareReport();
    const QString html = QString::fromUtf8(lorvane::platform::report::ExportHtml(r.Pages()));

    struct Box {
        double left, top, width;
        QString text;
    };
    const QRegularExpression pageTag(QStringLiteral("<div class=\"page\" style=\"width:([0-9.]+)mm;"));
    // Captures whether a box wraps ("w") or not ("nw"), then its left, top, width, font size, bold
    // flag and text.
    const QRegularExpression boxTag(
        QStringLiteral("<div class=\"t (nw|w)\" style=\"left:([0-9.]+)mm;top:([0-9.]+)mm;width:([0-9.]+)mm;"
                       "[^\"]*font-size:([0-9.]+)pt(;font-weight:bold)?[^\"]*\">([^<]*)</div>"));
    const QRegularExpressionMatch page = pageTag.match(html);
    ASSERT_TRUE(page.hasMatch());
    // One page div only: the widened layout stays a single page rather than spilling onto another.
    EXPECT_EQ(html.count(QStringLiteral("class=\"page\"")), 1);
    const double pageWidth = page.captured(1).toDouble();
    std::map<QString, Box> byText;
    std::map<double, std::vector<Box>> rows;  // by top
    for (const QRegularExpressionMatch& m : boxTag.globalMatch(html)) {
        const Box b{m.captured(2).toDouble(), m.captured(3).toDouble(), m.captured(4).toDouble(),
                    m.captured(7).replace(QStringLiteral("&quot;"), QStringLiteral("\""))};
        // Only unwrapped boxes must fit their text; wrapped boxes may break it over lines.
        if (m.captured(1) == QStringLiteral("nw")) {
            const double need =
                lorvane::platform::report::TextWidthMm(b.text, m.captured(5).toDouble(), !m.captured(6).isEmpty());
            EXPECT_GE(b.width + 0.01, need) << b.text.toStdString();
        }
        EXPECT_LE(b.left + b.width, pageWidth + 0.01) << b.text.toStdString();
        // Keys are trimmed so that the padded size "         1" is found as "1". Boxes sharing a
        // top form one row, since each band's boxes share its top.
        byText[b.text.trimmed()] = b;
        rows[b.top].push_back(b);
    }
    // Rows here are the page header, the titles and the two file rows.
    EXPECT_EQ(rows.size(), 4u);  // page header, titles, two files
    for (auto& [top, boxes] : rows) {
        // Sorted by left edge, each box must end before the next one starts, within 0.01 mm.
        std::sort(boxes.begin(), boxes.end(), [](const Box& a, const Box& b) { return a.left < b.left; });
        for (size_t i = 1; i < boxes.size(); ++i) {
            EXPECT_LE(boxes[i - 1].left + boxes[i - 1].width, boxes[i].left + 0.01)
                << boxes[i - 1].text.toStdString() << " runs over " << boxes[i].text.toStdString();
        }
    }
    // The folder's row is wider than the paper, and the header's rule runs
    // under it to its end, as it does to the rows' end on paper.
    EXPECT_GT(pageWidth, 279.4);
    // After the sort, the last box of each row is its rightmost one, so its right edge is the
    // row's end.
    double rowsRight = 0;
    for (const auto& [top, boxes] : rows) rowsRight = std::max(rowsRight, boxes.back().left + boxes.back().width);
    const QRegularExpression ruleTag(
        QStringLiteral("<div class=\"l\" style=\"left:([0-9.]+)mm;top:[0-9.]+mm;width:([0-9.]+)mm\">"));
    const QRegularExpressionMatch rule = ruleTag.match(html);
    ASSERT_TRUE(rule.hasMatch());
    EXPECT_DOUBLE_EQ(rule.captured(1).toDouble(), 12.7);
    // The header's rule starts at the 12.7 mm margin and ends at the widest row's right edge,
    // within 0.02 mm.
    EXPECT_NEAR(rule.captured(1).toDouble() + rule.captured(2).toDouble(), rowsRight, 0.02);
    const std::pair<const char*, QString> columns[] = {{"File Name", name},   {"Directory", folder},
                                                       {"Matches", "123456"}, {"Type", "T"},
                                                       {"Size", "1"},         {"Date/Time", "12/14/2026  9:30"}};
    // Each title keeps the same left edge and width as its values, so moving a column moves its
    // title with it.
    for (const auto& [title, value] : columns) {
        SCOPED_TRACE(title);
        ASSERT_EQ(byText.count(QString::fromLatin1(title)), 1u);
        ASSERT_EQ(byText.count(value), 1u);
        EXPECT_DOUBLE_EQ(byText[QString::fromLatin1(title)].left, byText[value].left);
        EXPECT_DOUBLE_EQ(byText[QString::fromLatin1(title)].width, byText[value].width);
    }
}

// CSV fields are quoted only when they hold a comma or a quote, and quotes inside are doubled. The
// heading is quoted, while the date and "Page 1" are not.
TEST_F(ReportTest, CsvQuotesWhereNeeded) {
    const auto m = Matches();
    const QByteArray csv = lorvane::platform::report::ExportCsv(m->Pages());
    EXPECT_TRUE(csv.startsWith("\"Search for: \"\"it's\"\" in /data/*.*\",12/14/2026 9:05 AM,Page 1\r\n"))
        << csv.toStdString();
    EXPECT_TRUE(csv.contains("\r\n3,\"cat, \"\"dog\"\"\"\r\n"));
    EXPECT_TRUE(csv.contains("\r\n,..caf\xE9 cat..\r\n"));
    const auto f = Files(1);
    // The size loses its leading spaces but is quoted for its comma, while the date keeps its
    // inner double space.
    EXPECT_TRUE(
        lorvane::platform::report::ExportCsv(f->Pages()).contains("f0.txt,/data/,2,T,\"1,234\",12/14/2026  9:30\r\n"));
}

// In HTML each run becomes bold, a highlighted run is also wrapped in a yellow background span,
// and the page is the portrait letter width of 215.90 mm. Neither centring nor a page background
// is emitted.
TEST_F(ReportTest, HtmlMarksTheMatchesAndIsNotCentred) {
    const auto r = Matches();
    const QString html = QString::fromUtf8(lorvane::platform::report::ExportHtml(r->Pages()));
    EXPECT_TRUE(html.contains(QStringLiteral("one <b>cat</b>")));
    EXPECT_TRUE(html.contains(QStringLiteral("<b>cat</b>, &quot;dog&quot;")));
    EXPECT_TRUE(html.contains(QStringLiteral("<span style=\"background-color:#ffff00\"><b>cat</b></span>")));
    EXPECT_TRUE(html.contains(QStringLiteral("width:215.90mm")));
    EXPECT_FALSE(html.contains(QStringLiteral("center")));
    EXPECT_FALSE(html.contains(QStringLiteral("background:")));
}

// 40 rows make two pages, so exactly one \page and one "Page 2". The header declares the
// Windows-1252 code page.
TEST_F(ReportTest, RtfWritesHeadersPagesAndBoldRuns) {
    const auto r = Files(40);
    const QByteArray rtf = lorvane::platform::report::ExportRtf(r->Pages());
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(rtf.endsWith("}\n"));
    EXPECT_EQ(rtf.count("\\page"), 1);
    EXPECT_EQ(rtf.count("Page 2"), 1);
    EXPECT_TRUE(rtf.contains("\\landscape"));
    // The maker's name goes into an ignorable destination, never the text.
    EXPECT_TRUE(rtf.contains("{\\*\\generator Lorvane report engine;}"));
    const auto m = Matches();
    const QByteArray mr = lorvane::platform::report::ExportRtf(m->Pages());
    EXPECT_TRUE(mr.contains("one {\\b cat}"));
    // The non-ASCII character is written as a \' hex escape, and the highlighted run adds
    // \highlight2 inside its bold group.
    EXPECT_TRUE(mr.contains("..caf\\'e9 {\\b\\highlight2 cat}.."));
    EXPECT_TRUE(mr.contains("{\\b cat}, \"dog\""));
    // Braces of the data do not end the document early: the outer group
    // closes at the last brace.
    int depth = 0;
    // A backslash skips the next character, so escaped braces from the data are not counted. The
    // first return to depth 0 must be the document's last brace.
    qsizetype closedAt = -1;
    for (qsizetype i = 0; i < mr.size() && closedAt < 0; ++i) {
        if (mr[i] == '\\') {
            ++i;
        } else if (mr[i] == '{') {
            ++depth;
        } else if (mr[i] == '}' && --depth == 0) {
            closedAt = i;
        }
    }
    EXPECT_EQ(closedAt, mr.lastIndexOf('}')) << mr.mid(std::max<qsizetype>(0, closedAt - 80), 160).toStdString();
}

TEST_F(ReportTest, PdfCarriesAuthorCreatorAndSubject) {
    const auto r = Matches();
    const std::string path = dir / "out.pdf";
    r->Export(TExportFilter::Pdf, QString::fromStdString(path));
    const std::string bytes = lorvane::testsupport::ReadFile(path);
    ASSERT_EQ(bytes.rfind("%PDF-", 0), 0u);
    const QString pdfinfo = QStandardPaths::findExecutable(QStringLiteral("pdfinfo"));
    // Without pdfinfo the test falls back to the raw bytes, looking for UTF-16 hex strings marked
    // by their FEFF byte order mark, searched from the last /Author.
    if (pdfinfo.isEmpty()) {
        // Without the tool: the last information dictionary holds the texts.
        const size_t info = bytes.rfind("/Author <FEFF");
        ASSERT_NE(info, std::string::npos);
        EXPECT_NE(bytes.find("/Subject <FEFF", info), std::string::npos);
        return;
    }
    QProcess p;
    p.start(pdfinfo, {QString::fromStdString(path)});
    // pdfinfo gets 30 s; its stderr is shown if it fails.
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("(?m)^Author:\\s+Lorvane$")))) << out.toStdString();
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("(?m)^Creator:\\s+Lorvane$"))));
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("(?m)^Subject:\\s+Search export$"))));
    // Three matches in two groups fit on the one page Matches() lays out.
    EXPECT_TRUE(out.contains(QRegularExpression(QStringLiteral("(?m)^Pages:\\s+1$"))));
}

TEST_F(ReportTest, PdfInfoNeedsATrailer) {
    // WithPdfInfo throws when the PDF has no trailer in which to record the information.
    EXPECT_THROW(lorvane::platform::report::WithPdfInfo("%PDF-1.4\nnothing here", {}), std::runtime_error);
}

// Sheet rows are 0 for the heading, 1 for the titles and 2 to 4 for the three files.
TEST_F(ReportTest, XlsReadsBackWithTypedCells) {
    const auto r = Files(3);
    const std::string path = dir / "out.xls";
    r->Export(TExportFilter::Xls, QString::fromStdString(path));
    lorvane::spreadsheets::TMSExcel book;
    book.LoadFromFile(path);
    ASSERT_EQ(book.Sheets.Count(), 1);
    const lorvane::spreadsheets::TSpreadSheetCells& cells = book.Sheets.GetSheet(0)->Cells;
    // Columns: every box position of the report: names (and the heading),
    // folders, matches, the header's date, type, size, file dates, page.
    const auto text = [&cells](int col, int row) {
        return QString::fromStdU16String(std::u16string(cells.GetCellValue(col, row).WideText()));
    };
    EXPECT_EQ(text(0, 0), QStringLiteral("Search for: \"abc\" in /data/*.txt"));
    EXPECT_EQ(text(0, 1), QStringLiteral("File Name"));
    EXPECT_EQ(text(0, 2), QStringLiteral("f0.txt"));
    EXPECT_EQ(text(1, 4), QStringLiteral("/data/"));
    const lorvane::spreadsheets::Variant matches = cells.GetCellValue(2, 2);
    // A number may come back as Double or as Integer depending on how the reader stored it, so
    // both are accepted and compared as double.
    ASSERT_TRUE(matches.Type() == lorvane::spreadsheets::VarType::Double ||
                matches.Type() == lorvane::spreadsheets::VarType::Integer);
    EXPECT_EQ(matches.Type() == lorvane::spreadsheets::VarType::Double ? matches.AsDouble()
                                                                       : static_cast<double>(matches.AsInteger()),
              2.0);
    const lorvane::spreadsheets::Variant size = cells.GetCellValue(5, 4);
    ASSERT_TRUE(size.Type() == lorvane::spreadsheets::VarType::Double ||
                size.Type() == lorvane::spreadsheets::VarType::Integer);
    // "     1,234" is stored as the number 1234, without its padding or its thousands separator.
    EXPECT_EQ(
        size.Type() == lorvane::spreadsheets::VarType::Double ? size.AsDouble() : static_cast<double>(size.AsInteger()),
        1234.0);
}

// Sheet rows are 0 for the header, 1 for a.txt's group, 2 and 3 for its matches, 4 left empty
// after the group, 5 for b.bin's group and 6 for its match.
TEST_F(ReportTest, XlsKeepsTheGapAfterEachGroup) {
    const auto r = Matches();
    const std::string path = dir / "m.xls";
    r->Export(TExportFilter::Xls, QString::fromStdString(path));
    lorvane::spreadsheets::TMSExcel book;
    book.LoadFromFile(path);
    ASSERT_EQ(book.Sheets.Count(), 1);
    const lorvane::spreadsheets::TSpreadSheetCells& cells = book.Sheets.GetSheet(0)->Cells;
    const auto text = [&cells](int col, int row) {
        return QString::fromStdU16String(std::u16string(cells.GetCellValue(col, row).WideText()));
    };
    EXPECT_EQ(text(0, 1), QStringLiteral("/data/a.txt - 2 matches"));
    EXPECT_EQ(text(1, 3), QStringLiteral("cat, \"dog\""));
    EXPECT_TRUE(cells.GetCellValue(0, 4).IsNullOrEmpty());
    EXPECT_TRUE(cells.GetCellValue(1, 4).IsNullOrEmpty());
    EXPECT_EQ(text(0, 5), QStringLiteral("/data/b.bin - 1 matches"));
    // Unlike the text export, the sheet keeps the non-ASCII character as Unicode.
    EXPECT_EQ(text(1, 6), QString::fromUtf8("..caf\xC3\xA9 cat.."));
}

// Only the fields that hold numbers (matches, size, line number) become
// numbers: a file named 007 and a match line 0042 keep their zeros. Texts go
// through the shared-string table, also past 255 characters, in UTF-16 and
// past the size of one record; no text goes into a LABEL record.
TEST_F(ReportTest, XlsStoresNumbersOnlyFromNumberFields) {
    files.Open();
    // "007" as a name must stay text with its zeros, while "12" under Matches becomes a number.
    AddFile(files, QStringLiteral("007"), QStringLiteral("     1,234"), QStringLiteral("12"));
    std::vector<QString> names;
    for (int i = 0; i < 30; ++i) {
        // Each name is its index, a space and 240 copies of one character. Even indices use
        // U+0101, outside Latin-1, and odd ones U+00E9, so the shared strings mix both encodings
        // and together run past one record's size.
        names.push_back(QStringLiteral("%1 ").arg(i) + QString(240, QChar(i % 2 == 0 ? 0x0101 : 0x00E9)));
        AddFile(files, names.back(), QStringLiteral("1"));
    }
    matches.Open();
    // 604 characters, past the 255 that fit a short string.
    const QString longLine = QString(600, QLatin1Char('x')) + QStringLiteral(" end");
    AddMatch(matches, QStringLiteral("/data/a.txt - 3 matches"), QStringLiteral("7"), QStringLiteral("0042"), {});
    AddMatch(matches, QStringLiteral("/data/a.txt - 3 matches"), QStringLiteral("8"), longLine, {});
    // In the matches sheet, rows 2 and 3 hold a.txt's matches, row 4 the gap and row 6 s.xls's
    // match. "B3" is a line number that is not a number and "12" is match text, so both must stay
    // text.
    AddMatch(matches, QStringLiteral("/data/s.xls - 1 matches"), QStringLiteral("B3"), QStringLiteral("12"), {});

    struct Cell {
        int col;
        int row;
        std::optional<double> number;  // else text
        QString text;
    };
    // Prepares a report of the given kind with no Heading, exports it as XLS and checks the listed
    // cells. It then counts the record types in the raw Workbook stream.
    const auto check = [&](TTemplate kind, const TMemTable& table, const std::vector<Cell>& cells) {
        TReport r(kind, table);
        r.SetClock(FixedNow);
        r.PrepareReport();
        const std::string path = dir / "types.xls";
        r.Export(TExportFilter::Xls, QString::fromStdString(path));

        lorvane::spreadsheets::TMSExcel book;
        book.LoadFromFile(path);
        ASSERT_EQ(book.Sheets.Count(), 1);
        const lorvane::spreadsheets::TSpreadSheetCells& got = book.Sheets.GetSheet(0)->Cells;
        for (const Cell& c : cells) {
            SCOPED_TRACE(testing::Message() << c.col << "," << c.row);
            const lorvane::spreadsheets::Variant v = got.GetCellValue(c.col, c.row);
            if (c.number) {
                ASSERT_TRUE(v.Type() == lorvane::spreadsheets::VarType::Double ||
                            v.Type() == lorvane::spreadsheets::VarType::Integer);
                EXPECT_EQ(v.Type() == lorvane::spreadsheets::VarType::Double ? v.AsDouble()
                                                                             : static_cast<double>(v.AsInteger()),
                          *c.number);
            } else {
                ASSERT_TRUE(v.IsText());
                EXPECT_EQ(QString::fromStdU16String(std::u16string(v.WideText())), c.text);
            }
        }

        lorvane::platform::storage::CompoundFile cf(path);
        const auto entry = cf.FindRootEntry(u"Workbook");
        ASSERT_TRUE(entry.has_value());
        // The whole stream is read in one call, and a short read fails the check.
        std::string stream(entry->size, '\0');
        lorvane::platform::storage::Stream in = cf.OpenStream(*entry);
        ASSERT_EQ(in.Read(stream.data(), stream.size()), stream.size());
        std::map<int, int> records;
        // BIFF records are a little-endian 2-byte type and a 2-byte length followed by the body,
        // so each step moves by 4 plus that length.
        for (size_t p = 0; p + 4 <= stream.size();) {
            const int type = static_cast<uint8_t>(stream[p]) | static_cast<uint8_t>(stream[p + 1]) << 8;
            ++records[type];
            p += 4 + (static_cast<uint8_t>(stream[p + 2]) | static_cast<uint8_t>(stream[p + 3]) << 8);
        }
        EXPECT_EQ(records[0x0204], 0);  // LABEL
        EXPECT_EQ(records[0x00FC], 1);  // SST
        EXPECT_EQ(records[0x00FF], 1);  // EXTSST
    };
    // The file list: the heading, the titles, then the rows; a page break
    // repeats the heading and the titles.
    std::vector<Cell> fileCells = {{0, 2, std::nullopt, QStringLiteral("007")},
                                   {2, 2, 12, {}},
                                   {5, 2, 1234, {}},
                                   {0, 3, std::nullopt, names[0]},
                                   {0, 4, std::nullopt, names[1]}};
    // File rows start at sheet row 2; only the counts "12" and the size "1234" come back as
    // numbers.
    check(TTemplate::FileList, files, fileCells);
    // The matches: a group header, then line number and text per row.
    check(TTemplate::Matches, matches,
          {{0, 1, std::nullopt, QStringLiteral("/data/a.txt - 3 matches")},
           {0, 2, 7, {}},
           {1, 2, std::nullopt, QStringLiteral("0042")},
           {1, 3, std::nullopt, longLine},
           {0, 6, std::nullopt, QStringLiteral("B3")},
           {1, 6, std::nullopt, QStringLiteral("12")}});
}

// 4095 bytes is just under the 4096-byte mini-stream cutoff, and 4096 is at it. With 512-byte
// sectors, the header's 109 FAT sectors map 109 × 128 × 512 = 7,143,424 bytes, so 7,500,000 needs
// DIFAT sectors.
TEST_F(ReportTest, CompoundFilesOfEverySizeOpen) {
    // Under the mini-stream cutoff, just over it, and past the 109 FAT
    // sectors the header lists (so DIFAT sectors are written).
    for (const size_t size : {size_t{0}, size_t{100}, size_t{4095}, size_t{4096}, size_t{9000}, size_t{7500000}}) {
        SCOPED_TRACE(size);
        std::string data(size, '\0');
        // The bytes vary along the stream, so a sector read from the wrong place changes the
        // content that is compared.
        for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + i / 251);
        const std::string path = dir / "cf.bin";
        lorvane::testsupport::WriteFile(path, lorvane::platform::report::WriteCompoundFile(u"Workbook", data));
        lorvane::platform::storage::CompoundFile cf(path);
        const auto entry = cf.FindRootEntry(u"Workbook");
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->size, size);
        lorvane::platform::storage::Stream s = cf.OpenStream(*entry);
        std::string back(size, '\0');
        if (size > 0) {
            ASSERT_EQ(s.Read(back.data(), size), size);
        }
        // EXPECT_TRUE rather than EXPECT_EQ, so a failure does not print megabytes of data.
        EXPECT_TRUE(back == data);
    }
}

// Export over an existing file replaces its content. A path in a missing directory throws
// runtime_error, and exporting a report that was never prepared throws logic_error.
TEST_F(ReportTest, ExportReplacesAFileWholeOrNotAtAll) {
    const auto r = Files(1);
    const std::string path = dir.Write("old.txt", "old content");
    r->Export(TExportFilter::Csv, QString::fromStdString(path));
    EXPECT_NE(lorvane::testsupport::ReadFile(path).find("f0.txt"), std::string::npos);
    EXPECT_THROW(r->Export(TExportFilter::Text, QString::fromStdString(dir / "missing/out.txt")), std::runtime_error);
    EXPECT_THROW(TReport(TTemplate::FileList, files).Export(TExportFilter::Text, QStringLiteral("x")),
                 std::logic_error);
}

// The words of a PDF with their boxes, in mm from the page's top left corner.
struct PdfWord {
    QString text;
    double left = 0;
    double right = 0;
    double top = 0;
};

// Runs pdftotext -bbox to stdout and converts each word's box from points to mm. It returns no
// words if the run times out or yields nothing, and the yMax field is ignored.
std::vector<PdfWord> PdfWords(const std::string& pdf) {
    QProcess p;
    p.start(QStandardPaths::findExecutable(QStringLiteral("pdftotext")),
            {QStringLiteral("-bbox"), QString::fromStdString(pdf), QStringLiteral("-")});
    if (!p.waitForFinished(30000)) return {};
    const QString html = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"[0-9.]+\">([^<]*)</word>"));
    constexpr double kMmPerPoint = 25.4 / 72;
    std::vector<PdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.push_back(PdfWord{m.captured(4), m.captured(1).toDouble() * kMmPerPoint,
                                m.captured(3).toDouble() * kMmPerPoint, m.captured(2).toDouble() * kMmPerPoint});
    }
    return words;
}

// Skipped without pdftotext, since the boxes come from its output.
TEST_F(ReportTest, PdfDrawsEachTextInItsBoxWithItsAlignment) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty()) GTEST_SKIP() << "no pdftotext";
    const auto r = Files(3);
    const std::string path = dir / "render.pdf";
    r->Export(TExportFilter::Pdf, QString::fromStdString(path));
    const std::vector<PdfWord> words = PdfWords(path);
    ASSERT_FALSE(words.empty());
    const auto all = [&words](const QString& text) {
        std::vector<PdfWord> found;
        for (const PdfWord& w : words) {
            if (w.text == text) found.push_back(w);
        }
        return found;
    };
    // Right-aligned texts end at their box's right edge: the header's date
    // and page number, the Matches and Size columns and their titles. Left-
    // aligned ones start at their box's left edge. Edges from the paper's
    // left: the margin, 12.7 mm, and the box in the template.
    struct Case {
        const char* word;
        size_t count;
        bool right;
        double edge;
    };
    // Each edge is the 12.7 mm margin plus the box's left, plus its width for right-aligned texts:
    // "AM" ends at 12.7 + 193 + 43.2 = 248.9 mm. "2" appears three times, once per row under
    // Matches, and the lone "1" is the page number. Each check allows 0.3 mm.
    const Case cases[] = {
        {"AM", 1, true, 12.7 + 193 + 43.2},        {"1", 1, true, 12.7 + 238.8 + 17.8},
        {"2", 3, true, 12.7 + 180.3 + 11.4},       {"1,234", 3, true, 12.7 + 201.9 + 22.9},
        {"Matches", 1, true, 12.7 + 180.3 + 11.4}, {"Size", 1, true, 12.7 + 201.9 + 22.9},
        {"Type", 1, false, 12.7 + 195.6},          {"T", 3, false, 12.7 + 195.6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        const std::vector<PdfWord> found = all(QString::fromLatin1(c.word));
        ASSERT_EQ(found.size(), c.count);
        for (const PdfWord& w : found) EXPECT_NEAR(c.right ? w.right : w.left, c.edge, 0.3);
    }
    // The page number's box is just wide enough: "Page" starts inside it.
    const std::vector<PdfWord> page = all(QStringLiteral("Page"));
    ASSERT_EQ(page.size(), 1u);
    // "Page" starts right of the page box's left edge, so the right-aligned "Page 1" does not
    // spill left.
    EXPECT_GT(page[0].left, 12.7 + 238.8);
}

// The columns (0.1 mm each) where a text drawn into a box at 20 mm leaves ink.
std::pair<int, int> InkColumns(const lorvane::platform::report::TReportText& t) {
    // On a white image, returns the first and last column holding a pixel darker than mid-grey, or
    // -1 for both if nothing was drawn. The painter's scope ends before the pixels are read.
    QImage image(600, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.scale(0.1, 0.1);
        lorvane::platform::report::DrawReportText(painter, t);
    }
    int first = -1;
    int last = -1;
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

TEST_F(ReportTest, CaptionsWiderThanTheirColumnShowWhole) {
    struct Case {
        const char* caption;
        double width;
        bool right;
    };
    // The file list's narrow titles: "Matches" over 11.4 mm, right-aligned,
    // "Type" over 5.1 mm.
    for (const Case& c : {Case{"Matches", 11.4, true}, Case{"Type", 5.1, false}}) {
        // For Matches the box spans columns 200 to lround(31.4 × 10) = 314; for Type it spans 200
        // to 251.
        SCOPED_TRACE(c.caption);
        lorvane::platform::report::TReportText t;
        t.box = QRectF(20, 1, c.width, 5.1);
        t.text = QString::fromLatin1(c.caption);
        t.points = 9;
        t.bold = true;
        t.alignRight = c.right;
        const int left = 200;
        const int right = static_cast<int>(std::lround((20 + c.width) * 10));
        // With the default clipping all ink stays inside the box.
        const auto [cutFirst, cutLast] = InkColumns(t);
        EXPECT_GE(cutFirst, left);
        EXPECT_LT(cutLast, right);
        // Unclipped, the bold 9 pt caption needs more than its box, which the ASSERT below
        // confirms.
        t.clipped = false;
        const auto [first, last] = InkColumns(t);
        const double need = lorvane::platform::report::TextWidthMm(t.text, 9, true) * 10;
        ASSERT_GT(need, c.width * 10);
        // A right-aligned caption spills left past 200 and still ends within 1 mm of the right
        // edge, where the column's numbers end. A left-aligned one starts at the box and runs past
        // its right edge. Either way the ink spans its measured width within 1.5 mm.
        if (c.right) {
            // Past the box's left edge, ending where the column's numbers end.
            EXPECT_LT(first, left - 2);
            EXPECT_GE(last, right - 10);
            EXPECT_LT(last, right);
        } else {
            EXPECT_GE(first, left);
            EXPECT_GT(last, right + 2);
        }
        EXPECT_GE(last - first, need - 15);
    }
}

// Line numbers of up to ten digits and cell references of up to 17
// characters in the report of the matches: the number boxes of all rows
// widen for the widest value, which prints whole, and the text column starts
// after them, still ending at the full width. Values that fit keep the
// template's boxes as they are.
TEST_F(ReportTest, LineNumbersAndCellReferencesPrintWhole) {
    struct Case {
        const char* widest;
        bool widens;
    };
    // Values up to "S2-B14" fit the 12.7 mm number box at 10 pt and leave the template as it is;
    // longer ones widen it.
    const Case cases[] = {
        {"1", false},         {"999999", false},   {"S2-B14", false},       {"12345678", true},
        {"1234567890", true}, {"S2-AB1400", true}, {"S2-XFD1048576", true}, {"S10000-XFD1048576", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.widest);
        TMemTable table = MatchesTable();
        table.Open();
        // A short value before the widest one: both rows share one layout.
        AddMatch(table, QStringLiteral("/d/a - 2 matches"), QStringLiteral("7"), QStringLiteral("cat"),
                 {TRichRun{0, 3, true, false}});
        AddMatch(table, QStringLiteral("/d/a - 2 matches"), QString::fromLatin1(c.widest), QStringLiteral("a cat"),
                 {TRichRun{2, 3, true, false}});
        TReport r(TTemplate::Matches, table);
        r.SetClock(FixedNow);
        r.PrepareReport();
        const auto rows = Bands(r.Pages().pages.at(0), TBandKind::Data);
        ASSERT_EQ(rows.size(), 2u);
        ASSERT_EQ(rows[1]->texts.size(), 2u);
        const lorvane::platform::report::TReportText& number = rows[1]->texts[0];
        const lorvane::platform::report::TReportText& text = rows[1]->texts[1];
        ASSERT_EQ(number.text, QString::fromLatin1(c.widest));
        const double need = lorvane::platform::report::TextWidthMm(number.text, 10, false);
        for (const auto* row : rows) {
            // Both rows share one layout, so the short "7" gets the widened box too.
            EXPECT_EQ(row->texts[0].box.x(), number.box.x());
            EXPECT_EQ(row->texts[0].box.width(), number.box.width());
            EXPECT_EQ(row->texts[1].box.x(), text.box.x());
            EXPECT_EQ(row->texts[1].box.width(), text.box.width());
        }
        EXPECT_DOUBLE_EQ(number.box.x(), 12.7);
        if (!c.widens) {
            ASSERT_LE(need, 12.7);
            EXPECT_EQ(number.box.width(), 12.7);
            EXPECT_EQ(text.box.x(), 12.7 + 14);
            EXPECT_EQ(text.box.width(), 180.3);
            continue;
        }
        // Worked case: a need of 15 mm gives a number box just over 15 mm, ending at 27.7 mm. The
        // text then starts at 27.7 + 14 - 12.7 = 29.0 mm and keeps its right edge at 12.7 + 14 +
        // 180.3 = 207.0 mm, so its width drops to 178.0 mm.
        ASSERT_GT(need, 12.7);
        EXPECT_GE(number.box.width(), need);
        EXPECT_LT(number.box.width(), need + 0.2);
        EXPECT_NEAR(text.box.x(), number.box.right() + 14 - 12.7, 1e-9);
        EXPECT_NEAR(text.box.right(), 12.7 + 14 + 180.3, 1e-9);
        // Drawn, the value leaves ink over its whole width; the RTF, which
        // writes what its box shows, holds every character.
        lorvane::platform::report::TReportText moved = number;
        // Moving the box to 20 mm lets InkColumns measure it from the same origin as the caption
        // test.
        moved.box.moveTo(20, 1);
        const auto [first, last] = InkColumns(moved);
        EXPECT_GE(first, 200);
        EXPECT_GE(last - first, need * 10 - 15);
        const QByteArray rtf = lorvane::platform::report::ExportRtf(r.Pages());
        EXPECT_TRUE(rtf.contains(c.widest)) << rtf.toStdString();
    }
}

TEST_F(ReportTest, PreviewOpensAtFullSize) {
    const auto r = Files(40);
    double zoom = 0;
    int pages = 0;
    bool seen = false;
    // The zero-delay timer fires once the modal preview's event loop runs. It records the zoom and
    // page count of the visible dialog and rejects it so that ShowPreview returns; seen shows the
    // dialog was actually open.
    QTimer::singleShot(0, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QPrintPreviewDialog*>(top);
            if (d == nullptr || !d->isVisible()) continue;
            seen = true;
            if (auto* view = d->findChild<QPrintPreviewWidget*>()) {
                zoom = view->zoomFactor();
                pages = view->pageCount();
            }
            d->reject();
        }
    });
    r->ShowPreview(nullptr);
    ASSERT_TRUE(seen);
    EXPECT_DOUBLE_EQ(zoom, 1.0);
    // 40 landscape rows make two pages, as in the RTF test.
    EXPECT_EQ(pages, 2);
}

TEST(ShortTimeTest, SecondsGoWithTheirSeparator) {
    struct Case {
        const char* longTime;
        const char* shortTime;
    };
    const Case cases[] = {
        {"h:mm:ss tt", "h:mm tt"},
        {"HH:mm:ss", "HH:mm"},
        {"H:mm", "H:mm"},
        {"HH:mm:ss 'Uhr'", "HH:mm 'Uhr'"},
    };
    // ShortTimePicture drops the seconds together with the separator before them, leaves a picture
    // without seconds unchanged and keeps a quoted literal in place.
    for (const Case& c : cases)
        EXPECT_EQ(lorvane::platform::report::ShortTimePicture(c.longTime), c.shortTime) << c.longTime;
}

}  // namespace
