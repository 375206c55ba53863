// The real message boxes and password prompt, answered by a timer as they come up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFontMetrics>
#include <QTimer>
#include <functional>

#include "app/gui/services.h"

namespace {

struct Shown {
    int width = 0;
    int captionWidth = 0;
    Qt::WindowType type = Qt::Widget;
};

// Runs `ask`, and closes the first dialog it puts up, noting its width and
// the width its caption takes in a bold title font.
Shown ShowAndClose(const std::function<void()>& ask) {
    Shown shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll.stop();
        QFont bold = dialog->font();
        bold.setBold(true);
        shown.width = dialog->width();
        shown.captionWidth = QFontMetrics(bold).horizontalAdvance(dialog->windowTitle());
        shown.type = dialog->windowType();
        dialog->reject();
    });
    poll.start(10);
    ask();
    return shown;
}

}  // namespace

TEST(DialogsTest, BoxesAreDialogsWideEnoughForTheirCaption) {
    const QString caption = QStringLiteral("Confirm replacement of every match in the selected files");
    const auto prompts = lorvane::DesktopServices().prompts;
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    bool checked = false;
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"message", [&] { prompts->Message(&owner, lorvane::MsgIcon::Information, caption, QStringLiteral("Done.")); }},
        {"confirm", [&] { prompts->Confirm(&owner, caption, QStringLiteral("Sure?")); }},
        {"notice",
         [&] { prompts->NoticeWithCheck(&owner, caption, QStringLiteral("Note."), QStringLiteral("Again"), checked); }},
        {"password", [&] { prompts->AskPassword(&owner, caption, QStringLiteral("Password"), QString()); }},
    };
    for (const auto& [name, ask] : cases) {
        SCOPED_TRACE(name);
        const Shown shown = ShowAndClose(ask);
        EXPECT_EQ(shown.type, Qt::Dialog);
        // The title bar also holds an icon and its buttons beside the caption.
        EXPECT_GT(shown.width, shown.captionWidth + 60);
    }
}
