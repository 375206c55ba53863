/*
 * Checks how keys with Alt reach text fields and menus, using plain widgets only. The first test
 * sends the key 7 under several modifier sets to each kind of editable field in turn and compares
 * what the field then reads. Plain Alt, alone or with Shift or Meta, must type nothing. No
 * modifier, AltGr, Ctrl+Alt and AltGr+Alt must type the 7. The second test checks that an open
 * menu still triggers the item whose marked letter comes with Alt.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <string>

namespace {

// Every kind of field the windows have, the password prompt's included:
// an Alt+letter that nothing takes types nothing into any of them, while
// the same letter without Alt, or with AltGr, types.
TEST(AltLetterTest, TypesNothingIntoAnyKindOfField) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* line = new QLineEdit(&window);
    auto* password = new QLineEdit(&window);
    password->setEchoMode(QLineEdit::Password);
    auto* spin = new QSpinBox(&window);
    spin->setRange(0, 9999);
    auto* box = new QComboBox(&window);
    box->setEditable(true);
    auto* rich = new QTextEdit(&window);
    auto* plain = new QPlainTextEdit(&window);
    QWidget* const all[] = {line, password, spin, box, rich, plain};
    for (QWidget* w : all) layout->addWidget(w);
    window.show();
    window.activateWindow();
    // The window must be active, or the key events would not go to the focused field.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    // Each kind of widget reads its text its own way; the spin box uses cleanText, without prefix
    // or suffix.
    struct Field {
        const char* name;
        QWidget* widget;
        std::function<QString()> text;
    };
    const Field fields[] = {
        {"line edit", line, [line] { return line->text(); }},
        {"password", password, [password] { return password->text(); }},
        {"spin box", spin, [spin] { return spin->cleanText(); }},
        {"editable box", box, [box] { return box->currentText(); }},
        {"rich text", rich, [rich] { return rich->toPlainText(); }},
        {"plain text", plain, [plain] { return plain->toPlainText(); }},
    };
    struct Key {
        Qt::KeyboardModifiers modifiers;
        const char* typed;
    };
    const Key keys[] = {
        {Qt::AltModifier, ""},
        {Qt::AltModifier | Qt::ShiftModifier, ""},
        {Qt::AltModifier | Qt::MetaModifier, ""},
        {Qt::NoModifier, "7"},
        {Qt::GroupSwitchModifier, "7"},
        {Qt::ControlModifier | Qt::AltModifier, "7"},
        {Qt::GroupSwitchModifier | Qt::AltModifier, "7"},
    };
    for (const Field& f : fields) {
        for (const Key& k : keys) {
            SCOPED_TRACE(std::string(f.name) + " " + QKeySequence(Qt::Key_7 | k.modifiers).toString().toStdString());
            // Every field is cleared before each key, so a character typed by an earlier key
            // cannot satisfy or spoil the check.
            line->clear();
            password->clear();
            spin->clear();
            box->clearEditText();
            rich->clear();
            plain->clear();
            f.widget->setFocus();
            // Sent to whichever widget Qt reports as focused after setFocus, as a real key press
            // would be.
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_7, QStringLiteral("7"), k.modifiers);
            EXPECT_EQ(f.text(), QString::fromUtf8(k.typed));
        }
    }
}

// An open menu reads Alt with a letter as the letter of its item, as a user
// who holds Alt after Alt+F types it.
TEST(AltLetterTest, AnOpenMenuStillTakesTheLetterOfItsItem) {
    QWidget window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QMenu menu(&window);
    // "&f" makes F the item's letter.
    QAction* refresh = menu.addAction(QStringLiteral("Re&fresh"));
    QSignalSpy triggered(refresh, &QAction::triggered);
    menu.popup(window.mapToGlobal(QPoint(0, 0)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&menu));
    // Alt+F goes to the open menu itself, and the spy must see one trigger.
    QTest::keyClick(&menu, Qt::Key_F, Qt::AltModifier);
    EXPECT_EQ(triggered.count(), 1);
}

}  // namespace
