/*
 * Splits plain text into pages of wrapped lines, then draws each page onto a paged device with a
 * header, a footer, a page number and the body. Print runs the steps in order: PreparePage fixes
 * orientation and margins first, because Paginate measures device.width() and height(); Paginate
 * lays out lines with the body font on that device; PaintPage draws each page through one
 * QPainter. The margin fields are in inches and are multiplied by the device's dpi. Preview hands
 * a high-resolution QPrinter to a preview dialog, which calls Print whenever it needs pages.
 */
#include "platform/preview/previewprinter.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace lorvane::platform {

namespace {

// Converts pixel sizes to points: 12 px gives 12 * 72 / 96 = 9 pt.
constexpr qreal kScreenPixelsPerInch = 96.0;
constexpr int kTabWidth = 8;

// The hourglass while pages are laid out and drawn, undone on every path.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

Qt::Alignment HorizontalFlag(TPreviewPrinter::TAlign a) {
    switch (a) {
        case TPreviewPrinter::TAlign::Center: return Qt::AlignHCenter;
        case TPreviewPrinter::TAlign::Right: return Qt::AlignRight;
        case TPreviewPrinter::TAlign::Left: break;
    }
    return Qt::AlignLeft;
}

// Tabs become blanks up to the next stop, so that a line measures the same
// whether it is laid out or drawn piece by piece.
QString ExpandTabs(const QString& line) {
    if (!line.contains(QLatin1Char('\t'))) return line;
    QString out;
    out.reserve(line.size() + kTabWidth);
    for (const QChar c : line) {
        if (c == QLatin1Char('\t')) {
            // Columns count characters already in out, earlier tabs included: after "abc" a tab
            // adds 5 blanks to reach column 8. At column 8 exactly, a tab adds a full 8.
            const qsizetype fill = kTabWidth - out.size() % kTabWidth;
            out.append(QString(fill, QLatin1Char(' ')));
        } else {
            out.append(c);
        }
    }
    return out;
}

}  // namespace

QFont FontOfPixels(const QString& family, qreal pixels, bool bold, bool italic) {
    QFont f(family);
    // Setting the size in points, not pixels, keeps the size the same on a 600 dpi printer and on
    // the screen preview: 13 px gives 9.75 pt.
    f.setPointSizeF(pixels * 72.0 / kScreenPixelsPerInch);
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}

TPreviewPrinter::TPreviewPrinter()
    : Font(FontOfPixels(QStringLiteral("Courier New"), 12)),
      HeaderFont(FontOfPixels(QStringLiteral("Arial"), 12, true)),
      FooterFont(FontOfPixels(QStringLiteral("Times New Roman"), 13, false, true)),
      PageNumberFont(FontOfPixels(QStringLiteral("Arial"), 12, true)) {}

void TPreviewPrinter::SetText(const QString& text) { text_ = text; }

QString TPreviewPrinter::PageNumberCaption(int page) const {
    QString s = PageNumberText;
    // Every "%d" is replaced. An empty PageNumberText gives an empty caption, which PaintPage then
    // does not draw.
    return s.replace(QStringLiteral("%d"), QString::number(page));
}

void TPreviewPrinter::PreparePage(QPagedPaintDevice& device) const {
    device.setPageOrientation(Orientation == TOrientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    // Our margins are measured from the paper's edges, so the device keeps none.
    if (auto* printer = dynamic_cast<QPrinter*>(&device)) {
        // setFullPage puts the printer's origin at the paper's edge. Other devices get zero
        // margins to the same end.
        printer->setFullPage(true);
    } else {
        device.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Inch);
    }
}

std::vector<QStringList> TPreviewPrinter::Paginate(QPagedPaintDevice& device) const {
    const qreal dpiX = device.logicalDpiX();
    const qreal dpiY = device.logicalDpiY();
    // Margins wider than the paper still leave a width of 1, so lines then break at almost every
    // character instead of failing.
    const qreal bodyWidth = std::max<qreal>(1.0, device.width() - (MarginLeft + MarginRight) * dpiX);
    const qreal bodyHeight = device.height() - (MarginTop + MarginBottom) * dpiY;
    const QFontMetricsF fm(Font, &device);
    const qreal lineHeight = std::max<qreal>(1.0, fm.lineSpacing());
    // A page always takes at least one line, or a tall font would never end.
    const int perPage = std::max(1, static_cast<int>(std::floor(bodyHeight / lineHeight)));

    // Starting with one empty page means empty text still prints a single blank page, and Print
    // returns 1.
    std::vector<QStringList> pages(1);
    auto addLine = [&](QString line) {
        // A new page opens only when a line arrives for it, so no empty page is left at the end.
        if (pages.back().size() >= perPage) pages.emplace_back();
        pages.back().append(std::move(line));
    };

    QStringList paragraphs = text_.split(QLatin1Char('\n'));
    // A final line break adds no line.
    if (!paragraphs.isEmpty() && paragraphs.back().isEmpty()) paragraphs.removeLast();
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (QString para : paragraphs) {
        // Lines ending in CR LF lose the CR, so it is neither measured nor drawn.
        if (para.endsWith(QLatin1Char('\r'))) para.chop(1);
        const QString line = ExpandTabs(para);
        if (line.isEmpty()) {
            // A blank paragraph still takes a row of the page.
            addLine(QString());
            continue;
        }
        // The layout uses the same font and device as PaintPage, so each slice fits the width it
        // is drawn in.
        QTextLayout layout(line, Font, &device);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine tl = layout.createLine(); tl.isValid(); tl = layout.createLine()) {
            tl.setLineWidth(bodyWidth);
            addLine(line.mid(tl.textStart(), tl.textLength()));
        }
        layout.endLayout();
    }
    return pages;
}

void TPreviewPrinter::PaintPage(QPainter& painter, const QSizeF& page, qreal dpiX, qreal dpiY, int number,
                                const QStringList& lines) const {
    QPaintDevice* dev = painter.device();
    const qreal left = MarginLeft * dpiX;
    const qreal width = page.width() - (MarginLeft + MarginRight) * dpiX;
    painter.setPen(Qt::black);

    const QString pageText = PageNumberCaption(number);
    const QFontMetricsF numberMetrics(PageNumberFont, dev);
    const qreal numberWidth = numberMetrics.horizontalAdvance(pageText);

    // Header line, with the page number beside it when it sits at the top;
    // a long header gives way to the number rather than running over it.
    const QFontMetricsF headerMetrics(HeaderFont, dev);
    const qreal headerTop = HeaderMargin * dpiY;
    qreal headerWidth = width;
    // When the number shares the top, the header loses the number's width plus two average
    // characters of room. The result is clamped at zero.
    if (PageNumberAtTop) headerWidth = std::max<qreal>(0.0, width - numberWidth - headerMetrics.averageCharWidth() * 2);
    if (!Header.isEmpty()) {
        painter.setFont(HeaderFont);
        // Only a left-aligned header gets the narrowed box. Centered and right-aligned headers
        // keep the full width but are still elided to headerWidth.
        const QRectF box(left, headerTop, HeaderAlign == TAlign::Left ? headerWidth : width, headerMetrics.height());
        painter.drawText(box, HorizontalFlag(HeaderAlign) | Qt::AlignTop | Qt::TextSingleLine,
                         headerMetrics.elidedText(Header, Qt::ElideRight, headerWidth));
    }

    const QFontMetricsF footerMetrics(FooterFont, dev);
    // The footer box is as tall as the taller of the footer and number fonts, and both are aligned
    // to its bottom, so they share one bottom edge.
    const qreal footerHeight = std::max(footerMetrics.height(), numberMetrics.height());
    const qreal footerTop = page.height() - FooterMargin * dpiY - footerHeight;
    if (!Footer.isEmpty()) {
        painter.setFont(FooterFont);
        painter.drawText(QRectF(left, footerTop, width, footerHeight),
                         HorizontalFlag(FooterAlign) | Qt::AlignBottom | Qt::TextSingleLine,
                         footerMetrics.elidedText(Footer, Qt::ElideRight, width));
    }

    if (!pageText.isEmpty()) {
        painter.setFont(PageNumberFont);
        const QRectF box = PageNumberAtTop ? QRectF(left, headerTop, width, numberMetrics.height())
                                           : QRectF(left, footerTop, width, footerHeight);
        painter.drawText(
            box,
            HorizontalFlag(PageNumberAlign) | (PageNumberAtTop ? Qt::AlignTop : Qt::AlignBottom) | Qt::TextSingleLine,
            pageText);
    }

    painter.setFont(Font);
    const QFontMetricsF bodyMetrics(Font, dev);
    const qreal lineHeight = std::max<qreal>(1.0, bodyMetrics.lineSpacing());
    // The body starts at the top margin whatever the header's height, so the header has to fit
    // inside that margin.
    qreal y = MarginTop * dpiY;
    for (const QString& line : lines) {
        // y is the top of a row and text is drawn on its baseline. Empty rows skip drawing but
        // still move down.
        if (!line.isEmpty()) painter.drawText(QPointF(left, y + bodyMetrics.ascent()), line);
        y += lineHeight;
    }
}

int TPreviewPrinter::Print(QPagedPaintDevice& device) const {
    BusyCursor busy;
    PreparePage(device);
    const std::vector<QStringList> pages = Paginate(device);
    QPainter painter;
    // If the painter cannot start on the device, nothing is drawn and 0 is returned.
    if (!painter.begin(&device)) return 0;
    const QSizeF page(device.width(), device.height());
    const qreal dpiX = device.logicalDpiX();
    const qreal dpiY = device.logicalDpiY();
    for (size_t i = 0; i < pages.size(); ++i) {
        // Every page after the first asks the device for a new sheet. A refusal stops the drawing.
        if (i > 0 && !device.newPage()) break;
        PaintPage(painter, page, dpiX, dpiY, static_cast<int>(i) + 1, pages[i]);
    }
    painter.end();
    return static_cast<int>(pages.size());
}

void TPreviewPrinter::Preview(QWidget* parent) const {
    QPrinter printer(QPrinter::HighResolution);
    PreparePage(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(Title);
    // The lambda uses this, which outlives the modal dialog, since exec() returns before Preview
    // does.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter* p) { Print(*p); });
    // Fits the whole page into the view when the dialog's preview widget is found.
    if (auto* view = dialog.findChild<QPrintPreviewWidget*>()) view->fitInView();
    dialog.exec();
}

}  // namespace lorvane::platform
