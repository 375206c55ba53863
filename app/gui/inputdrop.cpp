/*
 * Drains the event queue while a temporary application-wide filter swallows user input, so queued
 * clicks and keys are consumed without reaching any widget.
 */
#include "app/gui/inputdrop.h"

#include <QCoreApplication>
#include <QEvent>

namespace lorvane {
namespace {

bool IsUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::Wheel:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease: return true;
        default: return false;
    }
}

class TInputSwallower final : public QObject {
protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (!IsUserInput(event->type())) return false;
        // An accepted override keeps a key from firing a shortcut.
        event->accept();
        return true;
    }
};

}  // namespace

void DropPendingInput() {
    QCoreApplication* app = QCoreApplication::instance();
    // Without an application object there is no queue to drain.
    if (!app) return;
    // The filter lives on the stack and is removed before it is destroyed, once a single
    // processEvents pass has handled what was queued.
    TInputSwallower swallower;
    app->installEventFilter(&swallower);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    app->removeEventFilter(&swallower);
}

}  // namespace lorvane
