/*
 * Runs window handlers so that anything they throw ends in an error box over the parent.
 */
#include "app/gui/guardhandler.h"

#include <QString>
#include <exception>

#include "app/gui/services.h"

namespace lorvane {

bool ReportError(QWidget* parent, TPrompts& prompts, const std::exception& error) {
    return prompts.Message(parent, MsgIcon::Error, QStringLiteral("Lorvane"), QString::fromUtf8(error.what()));
}

void GuardHandler(QWidget* parent, TPrompts& prompts, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ReportError(parent, prompts, e);
    } catch (...) {
        prompts.Message(parent, MsgIcon::Error, QStringLiteral("Lorvane"),
                        QStringLiteral("An unexpected error occurred."));
    }
}

}  // namespace lorvane
