/*
 * Draws a plain-text label's text shortened to its width while the text itself stays whole.
 * ShownText measures the text against the contents width less both margins and, when it is too
 * wide, keeps the lead whole and elides the rest in its middle; paintEvent draws that result.
 * minimumSizeHint caps the width at the lead, an ellipsis and the frame.
 */
#include "app/gui/elidedlabel.h"

#include <QPainter>
#include <QStyle>
#include <algorithm>

namespace lorvane {
namespace {

const QString& Ellipsis() {
    static const QString ellipsis(QChar(0x2026));
    return ellipsis;
}

}  // namespace

TElidedLabel::TElidedLabel(const QString& lead, QWidget* parent) : QLabel(parent), lead_(lead) {
    setTextFormat(Qt::PlainText);
}

void TElidedLabel::SetText(const QString& text) {
    setText(text);
    setToolTip(text);
}

int TElidedLabel::Room() const { return contentsRect().width() - 2 * margin(); }

QString TElidedLabel::Lead() const { return text().startsWith(lead_) ? lead_ : QString(); }

QString TElidedLabel::ShownText() const {
    const QString whole = text();
    const QFontMetrics metrics = fontMetrics();
    const int room = Room();
    if (metrics.horizontalAdvance(whole) <= room) return whole;
    const QString lead = Lead();
    // With lead "Searching " and a long path, the lead's width is taken from the room first, so
    // only the path loses its middle.
    return lead + metrics.elidedText(whole.mid(lead.size()), Qt::ElideMiddle, room - metrics.horizontalAdvance(lead));
}

QSize TElidedLabel::minimumSizeHint() const {
    QSize size = QLabel::minimumSizeHint();
    const int chrome = width() - Room();
    size.setWidth(std::min(size.width(), fontMetrics().horizontalAdvance(Lead() + Ellipsis()) + chrome));
    return size;
}

void TElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(),
                          isEnabled(), ShownText(), foregroundRole());
}

}  // namespace lorvane
