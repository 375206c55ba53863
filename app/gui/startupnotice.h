// The notice about the regular-expression syntax shown at start until the
// user keeps its check box checked.
#pragma once

#include <QString>

namespace lorvane::platform {
class SettingsStore;
}

class QWidget;

namespace lorvane {

class TPrompts;

extern const char* const kNoticeText;

// Shows the notice unless its stored state says not to, then stores the
// check box's state and the dialog's result.
void RunStartupNotice(QWidget* parent, TPrompts& prompts, platform::SettingsStore& store);

}  // namespace lorvane
