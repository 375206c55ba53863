#include "app/gui/focusleave.h"

#include <QApplication>
#include <QFocusEvent>
#include <QWidget>

namespace lorvane {

bool LeftForAnotherControl(const QWidget* left, const QFocusEvent& event) {
    switch (event.reason()) {
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
        case Qt::MenuBarFocusReason: return false;
        default: break;
    }
    // The application's focus widget is already the new one when the old
    // one hears that it lost the focus; none when the window went inactive.
    const QWidget* next = QApplication::focusWidget();
    return next != nullptr && next != left && next->window() == left->window();
}

}  // namespace lorvane
