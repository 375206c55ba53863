// Scoped window states that must always be undone: the hourglass cursor and
// suspended redrawing. Both nest (the cursor through Qt's override stack).
#pragma once

#include <QApplication>
#include <QCursor>
#include <QPointer>
#include <QWidget>

namespace lorvane {

// The hourglass for as long as the object lives.
class TWaitCursor {
public:
    TWaitCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

// No redraw of `w` while the object lives; an outer suspension stays in force.
class TRedrawSuspender {
public:
    explicit TRedrawSuspender(QWidget* w) : w_(w), wasEnabled_(w != nullptr && w->updatesEnabled()) {
        if (wasEnabled_) w_->setUpdatesEnabled(false);
    }
    ~TRedrawSuspender() {
        if (wasEnabled_ && w_) w_->setUpdatesEnabled(true);
    }
    TRedrawSuspender(const TRedrawSuspender&) = delete;
    TRedrawSuspender& operator=(const TRedrawSuspender&) = delete;

private:
    QPointer<QWidget> w_;
    bool wasEnabled_;
};

}  // namespace lorvane
