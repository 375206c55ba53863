#include "platform/report/textmetrics.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

#include "platform/report/preparedreport.h"

namespace lorvane::platform::report {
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

// How much wider than its box a text may measure and still count as fitting
// (units): font metrics and the laid-out line round differently.
constexpr double kWidthSlack = 0.5;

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
        line.setPosition(QPointF(0, y));
        if (!wrap) {
            // Whatever there is stays on the one line. Laying it out by
            // columns leaves the line's width unbounded, and an unbounded
            // line is aligned to nothing: the box's width is what a right
            // alignment measures from.
            line.setNumColumns(static_cast<int>(layout.text().size()), widthUnits);
            // A text wider than its box starts at the box's left edge and is
            // cut at its right, as the exports show it: its start is kept.
            if (line.naturalTextWidth() > widthUnits + kWidthSlack)
                line.setNumColumns(static_cast<int>(layout.text().size()));
            y += line.height();
            break;
        }
        line.setLineWidth(widthUnits);
        y += line.height();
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

double TextHeightMm(const QString& text, const std::vector<TRichRun>& runs, double points, bool bold, double widthMm,
                    bool wrap) {
    QTextLayout layout(text, ReportFont(points, bold));
    layout.setFormats(Formats(runs));
    const double h = LayOut(layout, widthMm * kUnitsPerMm, wrap, false);
    if (h > 0) return h / kUnitsPerMm;
    return QFontMetricsF(ReportFont(points, bold)).height() / kUnitsPerMm;
}

double TextWidthMm(const QString& text, double points, bool bold) {
    return QFontMetricsF(ReportFont(points, bold)).horizontalAdvance(text) / kUnitsPerMm;
}

QRectF DrawingBox(const TReportText& t) {
    if (t.wrap || t.clipped) return t.box;
    return WholeTextBox(t);
}

QRectF WholeTextBox(const TReportText& t) {
    QRectF box = t.box;
    if (t.wrap) return box;
    // Widened away from the side the text is aligned to, so that the text
    // stays where its alignment puts it and shows whole.
    const double need = TextWidthMm(t.text, t.points, t.bold);
    if (need > box.width()) {
        if (t.alignRight) box.setLeft(box.right() - need);
        else box.setWidth(need);
    }
    return box;
}

void DrawReportText(QPainter& painter, const TReportText& t) {
    const QRectF mm = DrawingBox(t);
    const QRectF box(mm.x() * kUnitsPerMm, mm.y() * kUnitsPerMm, mm.width() * kUnitsPerMm, mm.height() * kUnitsPerMm);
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

}  // namespace lorvane::platform::report
