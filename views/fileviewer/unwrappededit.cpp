#include "views/fileviewer/unwrappededit.h"

#include <QAbstractTextDocumentLayout>
#include <QResizeEvent>

namespace lorvane {

void TUnwrappedEdit::resizeEvent(QResizeEvent* event) {
    if (lineWrapMode() != NoWrap || event->oldSize().width() == event->size().width()) {
        QPlainTextEdit::resizeEvent(event);
        return;
    }
    QAbstractScrollArea::resizeEvent(event);
    // The scroll bars' ranges and steps follow the new size as they follow
    // a change of the document's size.
    if (QAbstractTextDocumentLayout* layout = document()->documentLayout()) {
        emit layout->documentSizeChanged(layout->documentSize());
    }
}

}  // namespace lorvane
