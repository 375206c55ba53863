// Every handler runs inside this guard so that no exception reaches Qt's
// event loop: the error's text is shown in a box captioned with the
// application's title, as the program's top-level error report.
#pragma once

#include <QString>
#include <exception>
#include <functional>

#include "services.h"

namespace lorvane {

inline void GuardHandler(QWidget* parent, TPrompts& prompts, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        prompts.Message(parent, MsgIcon::Error, QStringLiteral("Lorvane"), QString::fromUtf8(e.what()));
    } catch (...) {
        prompts.Message(parent, MsgIcon::Error, QStringLiteral("Lorvane"), QStringLiteral("An unexpected error occurred."));
    }
}

}  // namespace lorvane
