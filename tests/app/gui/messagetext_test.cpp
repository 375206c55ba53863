// The text of a box: what a selection of it copies, by every way of copying.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTest>
#include <QTextCursor>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/gui/messagetext.h"

namespace {

// The characters past the ASCII letters written out, so that a failure
// shows which one changed.
std::string Escaped(const QString& text) {
    std::string out;
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f) {
            out += static_cast<char>(c.unicode());
        } else {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toStdString();
        }
    }
    return out;
}

}  // namespace

// A selection from one place to another in the text as shown copies that
// part of the text as given, whether copied with the keyboard, the context
// menu or (where the desktop has one) the selection that a middle click
// pastes; a line break is copied as a line feed.
TEST(MessageTextTest, ASelectionCopiesItsPartOfTheTextGiven) {
    // Shown, "a\r\nb" is "a", a block break and "b": positions count
    // a CR LF once.
    const QString given = QStringLiteral("Dir\r\nAnnual\u00a0report\u2028x\ry\u2029z\n\u00a0end\ufdd0!\0?");
    struct Case {
        const char* name;
        int from, to;  // positions in the text as shown
        QString copied;
    };
    const Case cases[] = {
        {"all", 0, 32, QStringLiteral("Dir\nAnnual\u00a0report\u2028x\ny\nz\n\u00a0end\ufdd0!\0?")},
        {"a no-break space inside a line", 6, 15, QStringLiteral("nual\u00a0repo")},
        {"across a CR LF", 2, 6, QStringLiteral("r\nAn")},
        {"from the CR LF", 3, 5, QStringLiteral("\nA")},
        {"the line separator alone", 17, 18, QStringLiteral("\u2028")},
        {"across a CR and a paragraph separator", 18, 23, QStringLiteral("x\ny\nz")},
        {"to a frame mark", 23, 28, QStringLiteral("\n\u00a0end")},
        // Shown as a block break, but not a line break of the text given.
        {"a frame mark and a NUL", 28, 32, QStringLiteral("\ufdd0!\0?")},
    };
    std::vector<std::pair<const char*, std::function<void(lorvane::TMessageText&)>>> routes = {
        {"Ctrl+C", [](lorvane::TMessageText& text) { QTest::keyClick(&text, Qt::Key_C, Qt::ControlModifier); }},
        {"context menu",
         [](lorvane::TMessageText& text) {
             const std::unique_ptr<QMenu> menu(text.createStandardContextMenu());
             for (QAction* action : menu->actions()) {
                 if (action->objectName() == QStringLiteral("edit-copy")) action->trigger();
             }
         }},
    };
    QClipboard& clipboard = *QGuiApplication::clipboard();
    // The offscreen screen of the tests has none; the desktop's X server has.
    const bool selection = clipboard.supportsSelection();
    lorvane::TMessageText text(given);
    text.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [route, copy] : routes) {
            SCOPED_TRACE(route);
            clipboard.clear();
            QTextCursor cursor = text.textCursor();
            cursor.setPosition(c.from);
            cursor.setPosition(c.to, QTextCursor::KeepAnchor);
            text.setTextCursor(cursor);
            text.setFocus();
            copy(text);
            EXPECT_EQ(Escaped(clipboard.text()), Escaped(c.copied));
        }
        if (selection) {
            SCOPED_TRACE("mouse");
            clipboard.clear(QClipboard::Selection);
            // A press inside a selection would start to drag it.
            text.setTextCursor(QTextCursor(text.document()));
            const auto at = [&text](int position) {
                QTextCursor cursor(text.document());
                cursor.setPosition(position);
                return text.cursorRect(cursor).center();
            };
            QTest::mousePress(text.viewport(), Qt::LeftButton, {}, at(c.from));
            QTest::mouseMove(text.viewport(), at(c.to));
            QTest::mouseRelease(text.viewport(), Qt::LeftButton, {}, at(c.to));
            EXPECT_EQ(Escaped(clipboard.text(QClipboard::Selection)), Escaped(c.copied));
        }
    }
}
