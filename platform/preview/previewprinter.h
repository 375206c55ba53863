// Paginated plain text for printing: the text is laid out into pages inside
// margins given in inches, with a header line, a page number and a footer,
// and shown in a preview window from which the user prints.
//
// Font sizes that the windows give "in pixels" are screen pixels (96 per
// inch); they are turned into points here so that a page looks the same on
// the screen, in the preview and on a printer of any resolution.
#pragma once

#include <QFont>
#include <QString>
#include <QStringList>
#include <vector>

class QPagedPaintDevice;
class QPainter;
class QWidget;

namespace lorvane::platform {

// A font of `pixels` screen pixels (96 per inch) high.
QFont FontOfPixels(const QString& family, qreal pixels, bool bold = false, bool italic = false);

class TPreviewPrinter {
public:
    enum class TOrientation { Portrait, Landscape };
    enum class TAlign { Left, Center, Right };

    TPreviewPrinter();

    TOrientation Orientation = TOrientation::Portrait;
    // Inches from the edges of the paper.
    double MarginLeft = 0.75;
    double MarginTop = 0.9;
    double MarginRight = 0.5;
    double MarginBottom = 0.5;
    // The top of the header line from the top edge, and the bottom of the
    // footer line from the bottom edge.
    double HeaderMargin = 0.5;
    double FooterMargin = 0.75;

    QFont Font;  // the body text
    QFont HeaderFont;
    QFont FooterFont;
    QFont PageNumberFont;

    QString Title;  // the preview window's caption
    QString Header;
    QString Footer;
    TAlign HeaderAlign = TAlign::Left;
    TAlign FooterAlign = TAlign::Center;
    // "%d" stands for the page number; the number sits on the header line
    // when PageNumberAtTop, otherwise on the footer line.
    QString PageNumberText = QStringLiteral("Page %d");
    bool PageNumberAtTop = true;
    TAlign PageNumberAlign = TAlign::Right;

    // The text to print; lines end at LF (a CR before it is dropped).
    void SetText(const QString& text);
    const QString& Text() const { return text_; }

    // The page-number text of page `page` (1-based).
    QString PageNumberCaption(int page) const;

    // Sets the device's orientation and takes its whole sheet as the
    // drawing area; the margins above are measured from the paper's edges.
    void PreparePage(QPagedPaintDevice& device) const;
    // The body lines of every page as laid out on `device` (prepared first):
    // long lines wrap at a word boundary, or anywhere when a word is wider
    // than the body; tabs stop every eight characters.
    std::vector<QStringList> Paginate(QPagedPaintDevice& device) const;
    // Prints every page on `device` (a printer, a PDF writer, a preview);
    // the hourglass shows meanwhile. Returns the number of pages.
    int Print(QPagedPaintDevice& device) const;
    // Shows the preview window, modal, with Title as its caption; printing
    // is done from its tool bar.
    void Preview(QWidget* parent) const;

private:
    void PaintPage(QPainter& painter, const QSizeF& page, qreal dpiX, qreal dpiY, int number,
                   const QStringList& lines) const;

    QString text_;
};

}  // namespace lorvane::platform
