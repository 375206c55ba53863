#include "report/textmetrics.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

#include "report/preparedreport.h"

namespace report {
namespace {

QList<QTextLayout::FormatRange> Formats(const std::vector<TRichRun>& runs) {
    QList<QTextLayout::FormatRange> out;
    for (const TRichRun& r : runs) {
        QTextLayout::FormatRange f;
        f.start = r.offset;
        f.length = r.length;
        if (r.bold) f.format.setFontWeight(QFont::Bold);
        if (r.highlight) f.format.setBackground(QColor(255, 255, 0));
        out.push_back(f);
    }
    return out;
}

// Lays the text out in `layout`; returns its height in units.
double LayOut(QTextLayout& layout, double widthUnits, bool wrap, bool alignRight) {
    QTextOption opt;
    opt.setWrapMode(wrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    opt.setAlignment(alignRight ? Qt::AlignRight : Qt::AlignLeft);
    layout.setTextOption(opt);
    layout.beginLayout();
    double y = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        line.setLineWidth(widthUnits);
        line.setPosition(QPointF(0, y));
        y += line.height();
        if (!wrap) {
            // Whatever is left stays on the one line and is cut by the box.
            line.setNumColumns(static_cast<int>(layout.text().size()));
            break;
        }
    }
    layout.endLayout();
    return y;
}

}  // namespace

QFont ReportFont(double points, bool bold) {
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(static_cast<int>(std::lround(points * 25.4 / 72.0 * kUnitsPerMm)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

double TextHeightMm(const QString& text, const std::vector<TRichRun>& runs, double points, bool bold,
                    double widthMm, bool wrap) {
    QTextLayout layout(text, ReportFont(points, bold));
    layout.setFormats(Formats(runs));
    const double h = LayOut(layout, widthMm * kUnitsPerMm, wrap, false);
    if (h > 0) return h / kUnitsPerMm;
    return QFontMetricsF(ReportFont(points, bold)).height() / kUnitsPerMm;
}

void DrawReportText(QPainter& painter, const TReportText& t) {
    const QRectF box(t.box.x() * kUnitsPerMm, t.box.y() * kUnitsPerMm, t.box.width() * kUnitsPerMm,
                     t.box.height() * kUnitsPerMm);
    QTextLayout layout(t.text, ReportFont(t.points, t.bold));
    layout.setFormats(Formats(t.runs));
    LayOut(layout, box.width(), t.wrap, t.alignRight);
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    painter.setPen(Qt::black);
    layout.draw(&painter, box.topLeft());
    painter.restore();
}

std::vector<QString> WrapToColumns(const QString& text, int columns) {
    if (columns <= 0) return {text};
    std::vector<QString> lines;
    QString rest = text;
    while (rest.size() > columns) {
        int cut = static_cast<int>(rest.lastIndexOf(QLatin1Char(' '), columns));
        if (cut <= 0) {
            cut = columns;
            lines.push_back(rest.left(cut));
            rest = rest.mid(cut);
        } else {
            lines.push_back(rest.left(cut));
            rest = rest.mid(cut + 1);
        }
    }
    lines.push_back(rest);
    return lines;
}

}  // namespace report
