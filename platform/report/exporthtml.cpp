// The HTML export: every page at its printed size, its boxes where they
// print. Fixed width, no background, not centred.
#include <QStringList>
#include <algorithm>
#include <map>
#include <utility>

#include "platform/report/exportfilters.h"
#include "platform/report/textmetrics.h"

namespace lorvane::platform::report {
namespace {

QString Mm(double v) { return QString::number(v, 'f', 2) + QStringLiteral("mm"); }

QString Escape(const QString& s) { return s.toHtmlEscaped(); }

// The text with its runs as <b> and yellow <span> elements.
QString RichHtml(const TReportText& t) {
    QString out;
    qsizetype at = 0;
    for (const TRichRun& run : OrderedRuns(t)) {
        out += Escape(t.text.mid(at, run.offset - at));
        QString inner = Escape(t.text.mid(run.offset, run.length));
        if (run.bold) inner = QStringLiteral("<b>") + inner + QStringLiteral("</b>");
        if (run.highlight)
            inner = QStringLiteral("<span style=\"background-color:#ffff00\">") + inner + QStringLiteral("</span>");
        out += inner;
        at = run.offset + run.length;
    }
    out += Escape(t.text.mid(at));
    return out;
}

// A column of the page: the boxes that share a left edge and a width,
// whichever band they are in (a title and the values below it).
using ColumnKey = std::pair<double, double>;

ColumnKey KeyOf(const TReportText& t) { return {t.box.x(), t.box.width()}; }

struct HtmlColumn {
    double left = 0;   // mm
    double width = 0;  // mm
};

// Places the columns. Each is as wide as its box or as its widest unwrapped
// text, whichever is more, so that no text is cut; a column starts where its
// box does unless a widened column before it in some band reaches there,
// when it moves right, keeping the gap the boxes had between them.
std::map<ColumnKey, HtmlColumn> LayOutColumns(const std::vector<TExportRow>& rows) {
    std::map<ColumnKey, HtmlColumn> columns;
    for (const TExportRow& row : rows) {
        for (const TReportText* t : row.texts) {
            auto [it, added] = columns.try_emplace(KeyOf(*t), HtmlColumn{t->box.x(), t->box.width()});
            if (!t->wrap) it->second.width = std::max(it->second.width, WholeTextBox(*t).width());
        }
    }
    // The keys run left to right, so every column is placed after all the
    // columns that can stand before it in a band.
    for (auto& [key, column] : columns) {
        for (const TExportRow& row : rows) {
            for (size_t i = 1; i < row.texts.size(); ++i) {
                if (KeyOf(*row.texts[i]) != key) continue;
                const ColumnKey beforeKey = KeyOf(*row.texts[i - 1]);
                const HtmlColumn& before = columns.at(beforeKey);
                if (&before == &column) continue;
                const double gap = std::max(0.0, key.first - (beforeKey.first + beforeKey.second));
                column.left = std::max(column.left, before.left + before.width + gap);
            }
        }
    }
    return columns;
}

}  // namespace

QByteArray ExportHtml(const TPreparedReport& r) {
    QString h;
    h += QStringLiteral(
        "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>Lorvane</title>\n<style>\n"
        "body { margin: 0; }\n"
        ".page { position: relative; overflow: hidden; border-bottom: 1px solid #c0c0c0; }\n"
        ".t { position: absolute; overflow: hidden; font-family: Arial, sans-serif; line-height: 1.15; }\n"
        ".nw { white-space: pre; min-width: max-content; }\n"
        ".w { white-space: pre-wrap; overflow-wrap: anywhere; }\n"
        ".l { position: absolute; height: 0; border-top: 1px solid #000000; }\n"
        "</style>\n</head>\n<body>\n");
    const std::vector<TExportRow> rows = ExportRows(r);
    const std::map<ColumnKey, HtmlColumn> columns = LayOutColumns(rows);
    for (size_t p = 0; p < r.pages.size(); ++p) {
        const TReportPage& page = r.pages[p];
        // The page is widened to its widest row, so that no column is cut.
        double width = r.paper.width();
        for (const TExportRow& row : rows) {
            if (row.page != static_cast<int>(p)) continue;
            for (const TReportText* t : row.texts) {
                const HtmlColumn& column = columns.at(KeyOf(*t));
                width = std::max(width, column.left + column.width + r.margins.right);
            }
        }
        h += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n").arg(Mm(width), Mm(r.paper.height()));
        // A rule drawn to the printed right edge runs on to the widened
        // page's, under every row it stands above.
        const double printedRight = r.paper.width() - r.margins.right;
        const double right = width - r.margins.right;
        for (const TReportBand& band : page.bands) {
            for (const QLineF& l : band.lines) {
                const double x2 = l.x2() >= printedRight - 0.01 ? std::max(l.x2(), right) : l.x2();
                h += QStringLiteral("<div class=\"l\" style=\"left:%1;top:%2;width:%3\"></div>\n")
                         .arg(Mm(l.x1()), Mm(l.y1()), Mm(x2 - l.x1()));
            }
            for (const TReportText& t : band.texts) {
                // Each box takes its column: what the printed column cuts,
                // the file keeps, and the next column starts after it.
                const HtmlColumn& column = columns.at(KeyOf(t));
                QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;font-size:%5pt")
                                    .arg(Mm(column.left), Mm(t.box.y()), Mm(column.width), Mm(t.box.height()))
                                    .arg(t.points);
                if (t.bold) style += QStringLiteral(";font-weight:bold");
                if (t.alignRight) style += QStringLiteral(";text-align:right");
                h += QStringLiteral("<div class=\"t %1\" style=\"%2\">%3</div>\n")
                         .arg(t.wrap ? QStringLiteral("w") : QStringLiteral("nw"), style, RichHtml(t));
            }
        }
        h += QStringLiteral("</div>\n");
    }
    h += QStringLiteral("</body>\n</html>\n");
    return h.toUtf8();
}

}  // namespace lorvane::platform::report
