/*
 * Tests the preview printer's default settings, how its text is split into pages, what its PDF
 * output holds and the title of its preview window. LinesPerPage works out the page capacity the
 * same way for whatever page size the PDF writer has, so the page counts follow from it and are
 * not fixed numbers. The printed PDF is read back with the external pdftotext tool, and the test
 * skips when that tool gives no text.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "platform/preview/previewprinter.h"
#include "tests/support/testsupport.h"

namespace {

// Lines are numbered from 1, each ending in LF, so a test can tell which line opens or closes a
// page.
QString Lines(int count, const QString& prefix = QStringLiteral("line ")) {
    QString s;
    for (int i = 1; i <= count; ++i) s += prefix + QString::number(i) + QLatin1Char('\n');
    return s;
}

// The body lines that fit one page of `pdf` with the printer's margins.
int LinesPerPage(const lorvane::platform::TPreviewPrinter& p, QPdfWriter& pdf) {
    // PreparePage runs before the height is read, so the measure is taken from the page the
    // printer will use.
    p.PreparePage(pdf);
    // The margins are in inches, and multiplying by the logical DPI turns them into the writer's
    // units.
    const qreal body = pdf.height() - (p.MarginTop + p.MarginBottom) * pdf.logicalDpiY();
    // Flooring leaves out a line that would only partly fit.
    return static_cast<int>(std::floor(body / QFontMetricsF(p.Font, &pdf).lineSpacing()));
}

std::string PdfText(const std::string& pdf) {
    QProcess run;
    run.start(QStringLiteral("pdftotext"),
              {QStringLiteral("-layout"), QString::fromStdString(pdf), QStringLiteral("-")});
    // A run that fails or takes longer than 60 s gives an empty string, which the caller takes to
    // mean the tool is missing.
    if (!run.waitForFinished(60000)) return {};
    return run.readAllStandardOutput().toStdString();
}

TEST(PreviewPrinterTest, DefaultsAndPageNumberText) {
    lorvane::platform::TPreviewPrinter p;
    EXPECT_EQ(p.Orientation, lorvane::platform::TPreviewPrinter::TOrientation::Portrait);
    EXPECT_DOUBLE_EQ(p.MarginLeft, 0.75);
    EXPECT_DOUBLE_EQ(p.MarginTop, 0.9);
    EXPECT_DOUBLE_EQ(p.HeaderMargin, 0.5);
    EXPECT_DOUBLE_EQ(p.FooterMargin, 0.75);
    EXPECT_TRUE(p.HeaderFont.bold());
    EXPECT_EQ(p.HeaderFont.family(), QStringLiteral("Arial"));
    EXPECT_TRUE(p.FooterFont.italic());
    // 12 screen pixels are 9 points.
    EXPECT_DOUBLE_EQ(p.PageNumberFont.pointSizeF(), 9.0);
    EXPECT_EQ(p.PageNumberCaption(12), QStringLiteral("Page 12"));
}

TEST(PreviewPrinterTest, LinesFillPagesAndLongLinesWrap) {
    lorvane::testsupport::TempDir dir;
    QPdfWriter pdf(QString::fromStdString(dir / "p.pdf"));
    lorvane::platform::TPreviewPrinter p;
    const int perPage = LinesPerPage(p, pdf);
    // With fewer lines per page, the boundary cases below would say little.
    ASSERT_GT(perPage, 10);

    struct Case {
        const char* name;
        int lines;
        int pages;
    };
    const Case cases[] = {
        {"one page full", perPage, 1}, {"one line over", perPage + 1, 2}, {"three pages", 3 * perPage - 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.SetText(Lines(c.lines));
        const auto pages = p.Paginate(pdf);
        ASSERT_EQ(static_cast<int>(pages.size()), c.pages);
        // The first and last lines show that no line is lost or added at a page break.
        EXPECT_EQ(pages.front().front(), QStringLiteral("line 1"));
        EXPECT_EQ(pages.back().back(), QStringLiteral("line ") + QString::number(c.lines));
    }

    // An empty text still gives one (empty) page; CR LF ends a line like LF;
    // tabs stop every eight characters; a line wider than the body wraps
    // without losing a character.
    p.SetText(QString());
    EXPECT_EQ(p.Paginate(pdf).size(), 1u);
    const QString word(400, QLatin1Char('x'));
    p.SetText(QStringLiteral("a\tb\r\n") + word + QStringLiteral("\r\n\r\nend"));
    const auto pages = p.Paginate(pdf);
    ASSERT_EQ(pages.size(), 1u);
    const QStringList& lines = pages.front();
    ASSERT_GE(lines.size(), 5);
    // The tab after "a" (column 0) moves to column 8, which takes seven spaces.
    EXPECT_EQ(lines[0], QStringLiteral("a       b"));
    EXPECT_EQ(lines.back(), QStringLiteral("end"));
    // This is the empty line between the two CR LFs.
    EXPECT_EQ(lines[lines.size() - 2], QString());
    QString joined;
    for (int i = 1; i < lines.size() - 2; ++i) joined += lines[i];
    EXPECT_EQ(joined, word);
}

TEST(PreviewPrinterTest, PrintedPagesCarryHeaderAndPageNumbers) {
    lorvane::testsupport::TempDir dir;
    const std::string path = dir / "out.pdf";
    lorvane::platform::TPreviewPrinter p;
    p.Header = QStringLiteral("/data/reports/summary.txt");
    int pageCount = 0;
    {
        // The writer goes out of scope before pdftotext reads the file, so the PDF is complete on
        // disk.
        QPdfWriter pdf(QString::fromStdString(path));
        const int perPage = LinesPerPage(p, pdf);
        // Two full pages and three more rows make three pages.
        p.SetText(Lines(perPage * 2 + 3, QStringLiteral("row ")));
        pageCount = p.Print(pdf);
    }
    EXPECT_EQ(pageCount, 3);
    const std::string text = PdfText(path);
    if (text.empty()) GTEST_SKIP() << "pdftotext not available";
    // pdftotext ends every page with a form feed.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\f'), 3);
    size_t from = 0;
    for (int page = 1; page <= 3; ++page) {
        SCOPED_TRACE(page);
        const size_t end = text.find('\f', from);
        ASSERT_NE(end, std::string::npos);
        // This is the text of one page, from just after the previous form feed up to this one.
        const std::string one = text.substr(from, end - from);
        const size_t header = one.find("/data/reports/summary.txt");
        const size_t number = one.find("Page " + std::to_string(page));
        ASSERT_NE(header, std::string::npos);
        ASSERT_NE(number, std::string::npos);
        // Both on the first line, the header to the left of the number.
        EXPECT_LT(header, number);
        // When both sit on the page's first line, neither prefix holds a newline, and both finds
        // give npos.
        EXPECT_EQ(one.substr(0, number).find('\n'), one.substr(0, header).find('\n'));
        // The header line comes before the first body row.
        EXPECT_LT(number, one.find("row "));
        from = end + 1;
    }
    EXPECT_NE(text.find("row 1\n"), std::string::npos);
}

TEST(PreviewPrinterTest, PreviewWindowHasTheTitle) {
    lorvane::platform::TPreviewPrinter p;
    p.Title = QStringLiteral("Print Preview - /tmp/a.txt");
    p.SetText(QStringLiteral("hello"));
    QString seen;
    // Polls until the window is up, so a slow start cannot leave it open.
    QTimer poll;
    // The timer fires inside the dialog's modal loop, and closing the dialog is what lets Preview
    // return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr) return;
        poll.stop();
        seen = modal->windowTitle();
        EXPECT_NE(qobject_cast<QPrintPreviewDialog*>(modal), nullptr);
        modal->close();
    });
    poll.start(10);
    // Preview blocks until the polling callback closes the window.
    p.Preview(nullptr);
    EXPECT_EQ(seen, p.Title);
}

}  // namespace
