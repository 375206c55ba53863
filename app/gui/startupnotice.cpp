/*
 * Shows the regular-expression notice at start unless the store says the user asked not to see it
 * again, then records the check box and the dialog result so the next start can decide.
 */
#include "app/gui/startupnotice.h"

#include "app/gui/services.h"
#include "platform/settings/settingsstore.h"

namespace lorvane {

const char* const kNoticeText =
    "If you are upgrading from a previous version of Lorvane\n"
    "and you do searches using regular expressions, please note\n"
    "that this version uses a new regular expression component \n"
    "with somewhat different syntax. Please read the help for details.";

namespace {
const char* const kCheckValue = "AdvMsgBox1Check";
const char* const kResultValue = "AdvMsgBox1Result";
}  // namespace

void RunStartupNotice(QWidget* parent, TPrompts& prompts, platform::SettingsStore& store) {
    bool checked = true;
    const auto storedCheck = store.ReadBool(kCheckValue);
    // Both values must be stored; with only the check box stored, the notice shows again with its
    // box pre-checked.
    const bool bothStored = storedCheck.has_value() && store.ValueExists(kResultValue);
    if (bothStored) {
        checked = *storedCheck;
        // Only a stored checked box skips the notice; an unchecked one shows it with the box
        // starting unchecked.
        if (checked) return;
    }
    const int result = prompts.NoticeWithCheck(parent, QStringLiteral("Lorvane"), QString::fromUtf8(kNoticeText),
                                               QStringLiteral("Do not show this message again."), checked);
    store.WriteBool(kCheckValue, checked);
    store.WriteInteger(kResultValue, result);
    store.Flush();
}

}  // namespace lorvane
