/*
 * Bold, underlined label with a hand cursor that emits clicked when the left button is released
 * inside it, so a press dragged off it emits nothing.
 */
#include "views/about/linklabel.h"

#include <QMouseEvent>

namespace lorvane {

TLinkLabel::TLinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    QFont f = font();
    f.setBold(true);
    f.setUnderline(true);
    setFont(f);
    setCursor(Qt::PointingHandCursor);
}

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit clicked();
}

}  // namespace lorvane
