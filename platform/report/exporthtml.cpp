// The HTML export: every page at its printed size, its boxes where they
// print. Fixed width, no background, not centred.
#include <QStringList>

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
    for (const TReportPage& page : r.pages) {
        h += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                 .arg(Mm(r.paper.width()), Mm(r.paper.height()));
        for (const TReportBand& band : page.bands) {
            for (const QLineF& l : band.lines) {
                h += QStringLiteral("<div class=\"l\" style=\"left:%1;top:%2;width:%3\"></div>\n")
                         .arg(Mm(l.x1()), Mm(l.y1()), Mm(l.x2() - l.x1()));
            }
            for (const TReportText& t : band.texts) {
                // A box is never narrower than its text: what the printed
                // column cuts, the file keeps.
                const QRectF box = WholeTextBox(t);
                QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;font-size:%5pt")
                                    .arg(Mm(box.x()), Mm(box.y()), Mm(box.width()), Mm(box.height()))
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
