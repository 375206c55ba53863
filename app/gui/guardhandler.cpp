#include "app/gui/guardhandler.h"

#include <QString>
#include <exception>

#include "app/gui/services.h"

namespace lorvane {

void GuardHandler(QWidget* parent, TPrompts& prompts, const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        prompts.Message(parent, MsgIcon::Error, QStringLiteral("Lorvane"), QString::fromUtf8(e.what()));
    } catch (...) {
        prompts.Message(parent, MsgIcon::Error, QStringLiteral("Lorvane"),
                        QStringLiteral("An unexpected error occurred."));
    }
}

}  // namespace lorvane
