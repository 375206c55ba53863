#include "app/gui/altletters.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

namespace lorvane {
namespace {

// A key with Alt that would type a character. Control characters
// (Alt+Backspace, Alt+Return, Alt+Tab) are keys, not text, and go on.
bool IsAltCharacter(const QKeyEvent& key) {
    const Qt::KeyboardModifiers m = key.modifiers();
    if (!(m & Qt::AltModifier) || (m & (Qt::ControlModifier | Qt::GroupSwitchModifier))) return false;
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).category() != QChar::Other_Control;
}

class TAltLetterFilter final : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A shortcut that takes a key ends it before any control sees a press:
        // a press that reaches a control was taken by none. The press is
        // judged at the control (not at the window system's window that
        // hands it on), where a menu can be told from a field.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        if (qobject_cast<QMenu*>(watched) != nullptr || qobject_cast<QMenuBar*>(watched) != nullptr) return false;
        if (!IsAltCharacter(*static_cast<QKeyEvent*>(event))) return false;
        // Accepted, so that no parent is offered it either.
        event->accept();
        return true;
    }
};

}  // namespace

void DropUntakenAltLetters(QCoreApplication& app) {
    auto* filter = new TAltLetterFilter;
    filter->setParent(&app);
    app.installEventFilter(filter);
}

}  // namespace lorvane
