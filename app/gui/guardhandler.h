// Every handler of the program's windows runs inside this guard so that no
// exception reaches Qt's event loop: the error's text is shown in a box
// captioned with the application's title, as the program's top-level error
// report.
#pragma once

#include <exception>
#include <functional>

class QWidget;

namespace lorvane {

class TPrompts;

// Runs `handler`; what it throws is reported over `parent` and goes no further.
void GuardHandler(QWidget* parent, TPrompts& prompts, const std::function<void()>& handler);

// Reports `error` over `parent` as GuardHandler does; true when the user
// closed the box.
bool ReportError(QWidget* parent, TPrompts& prompts, const std::exception& error);

// The slot a control or menu item of `window` is connected to: the window's
// handler, run under GuardHandler.
template <class Window>
auto Guarded(Window* window, TPrompts& prompts, void (Window::*handler)()) {
    return [window, prompts = &prompts, handler] {
        GuardHandler(window, *prompts, [window, handler] { (window->*handler)(); });
    };
}

}  // namespace lorvane
