// When a box counts as left: its checks on leaving run only when the focus
// goes to another control of the same window, not when the window merely
// loses the focus (another program, a dialog, a menu or a popup).
#pragma once

class QFocusEvent;
class QWidget;

namespace lorvane {

// For a focus-out event of `left`: true when the focus moved to another
// control of its window.
bool LeftForAnotherControl(const QWidget* left, const QFocusEvent& event);

}  // namespace lorvane
