#include "app/gui/hints.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPointer>
#include <QToolTip>
#include <QWidget>

namespace lorvane {
namespace {

// Filters every widget's tool-tip event: swallowed while hints are off,
// shown with the chosen pause while they are on.
class HintFilter final : public QObject {
public:
    bool enabled = true;
    int pauseMs = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::ToolTip) return false;
        if (!enabled) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        auto* widget = qobject_cast<QWidget*>(watched);
        if (pauseMs < 0 || widget == nullptr || widget->toolTip().isEmpty()) return false;
        const auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, QRect(), pauseMs);
        return true;
    }
};

HintFilter* Filter() {
    // Lives with the application object; a new application gets a new filter.
    static QPointer<HintFilter> filter;
    if (filter == nullptr && QCoreApplication::instance() != nullptr) {
        filter = new HintFilter;
        filter->setParent(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
    }
    return filter.data();
}

}  // namespace

bool HintsEnabled() {
    const HintFilter* f = Filter();
    return f == nullptr || f->enabled;
}

void SetHintsEnabled(bool on) {
    if (HintFilter* f = Filter()) f->enabled = on;
}

void SetHintHidePause(int ms) {
    if (HintFilter* f = Filter()) f->pauseMs = ms;
}

}  // namespace lorvane
