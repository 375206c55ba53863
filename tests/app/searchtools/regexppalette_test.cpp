/*
 * Tests the non-modal, stay-on-top palette that inserts regular-expression tokens into the main
 * window's search box. Tags 1 to 16 each pair a radio button, via Option, with a token, via Token.
 * cmdInsertClick places the checked token at the main window's recorded SearchCaretPos and then
 * moves that position. The main window records the caret on key release as well as on mouse use.
 * With no option checked, the fake prompt service records an error and nothing changes. The last
 * test opens palettes from the cmdRegexp button and checks that each one deletes itself when
 * closed.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "app/searchtools/regexppalette.h"
#include "app/searchtools/searchtools.h"
#include "tests/app/gui/fakeservices.h"

namespace {

using lorvane::TfrmRegexp;

class RegexpPaletteTest : public ::testing::Test {
protected:
    void SetUp() override {
        win.Make();
        win.Show();
    }
    lorvane::TfrmMain& W() { return *win.w; }
    // Sets the box text and the recorded caret directly, without key events, so the palette sees
    // exactly the given position.
    void SearchText(const QString& text, int caret) {
        Ui(W()).cboSearch->setEditText(text);
        W().SearchCaretPos = caret;
    }

    lorvane::guitest::Environment env;
    lorvane::guitest::Window win;
};

TEST_F(RegexpPaletteTest, TokensCaptionsAndSections) {
    TfrmRegexp p(W());
    EXPECT_EQ(p.windowTitle(), QStringLiteral("Insert Regular Expression"));
    EXPECT_TRUE(p.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(p.isModal());
    EXPECT_EQ(p.cmdInsert->text(), QStringLiteral("Insert"));
    EXPECT_EQ(p.cmdClose->text(), QStringLiteral("Close"));

    // The table is in tag order, so tag n is at index n-1.
    const std::pair<QRadioButton*, const char*> options[] = {
        {p.optStartOfLine, "^"},     {p.optEndOfLine, "$"},  {p.optAnyCharacter, "."},  {p.optWord, "\\w"},
        {p.optNonword, "\\W"},       {p.optDigit, "\\d"},    {p.optNondigit, "\\D"},    {p.optWhitespace, "\\s"},
        {p.optNonWhitespace, "\\S"}, {p.optTab, "\\t"},      {p.optIncludeGroup, "[]"}, {p.optExcludeGroup, "[^]"},
        {p.optQuantity, "{}"},       {p.optZeroOrMore, "*"}, {p.optOneOrMore, "+"},     {p.optZeroOrOne, "?"},
    };
    for (int tag = 1; tag <= 16; ++tag) {
        const auto& [button, token] = options[tag - 1];
        ASSERT_NE(button, nullptr) << tag;
        EXPECT_EQ(p.Option(tag), button) << tag;
        EXPECT_EQ(TfrmRegexp::Token(tag), QString::fromLatin1(token)) << tag;
        EXPECT_FALSE(button->isChecked());
    }
    // Tags outside 1..16 give an empty token.
    EXPECT_TRUE(TfrmRegexp::Token(0).isEmpty());
    EXPECT_TRUE(TfrmRegexp::Token(17).isEmpty());

    // The token in bold red before its description, and the section and example texts.
    QStringList labels;
    // Each token and its description share one rich-text label, so all label texts are joined with
    // newlines and searched for substrings rather than matched whole.
    for (const QLabel* l : p.findChildren<QLabel*>()) labels << l->text();
    for (const char* t : {"Anchors", "Character types", "Character groups and ranges", "Quantifiers"}) {
        EXPECT_TRUE(labels.contains(QString::fromLatin1(t))) << t;
    }
    const QString all = labels.join(QLatin1Char('\n'));
    for (const char* t :
         {"<b><font color=\"#ff0000\">[^]</font></b>&nbsp;&nbsp;Exclude any character in group or range",
          "<b><font color=\"#ff0000\">\\s</font></b>&nbsp;&nbsp;Whitespace (space, tab, line break, etc.)",
          "Repetition examples:", "<b>{3,}</b>", "at least 3 times", "Group and range examples:", "<b>[a-cg-ks-v]</b>",
          "any character except a, e or g"}) {
        EXPECT_TRUE(all.contains(QString::fromLatin1(t))) << t;
    }
}

TEST_F(RegexpPaletteTest, InsertsAtTheRecordedCaretThenAtTheEnd) {
    TfrmRegexp p(W());
    SearchText(QStringLiteral("abc"), 1);
    p.optAnyCharacter->setChecked(true);
    p.cmdInsertClick();
    // Worked case: "abc" with the caret at 1 becomes "a" + "." + "bc". The recorded caret then
    // becomes 4, the length of the new text, so the next token is appended at the end.
    EXPECT_EQ(Ui(W()).cboSearch->currentText(), QStringLiteral("a.bc"));
    EXPECT_EQ(W().SearchCaretPos, 4);
    p.optDigit->setChecked(true);
    p.cmdInsertClick();
    EXPECT_EQ(Ui(W()).cboSearch->currentText(), QStringLiteral("a.bc\\d"));
    // A successful insert raises no prompt.
    EXPECT_TRUE(win.prompts->messages.empty());
}

// The caret is recorded when a key is released in the box, as when the mouse
// is: a caret moved with Home or the arrows is where the token goes.
TEST_F(RegexpPaletteTest, CaretMovedWithTheKeyboardIsWhereTheTokenGoes) {
    TfrmRegexp p(W());
    // Key clicks only reach the box once the main window is really active, so the test waits for
    // activation before typing.
    W().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&W()));
    Ui(W()).cboSearch->setFocus();
    QTest::keyClicks(Ui(W()).cboSearch, QStringLiteral("abc"));
    // Typing three characters leaves the recorded caret at 3. Home then Right moves it to 1, and
    // the key releases record that.
    EXPECT_EQ(W().SearchCaretPos, 3);
    QTest::keyClick(Ui(W()).cboSearch, Qt::Key_Home);
    QTest::keyClick(Ui(W()).cboSearch, Qt::Key_Right);
    EXPECT_EQ(W().SearchCaretPos, 1);
    p.optAnyCharacter->setChecked(true);
    p.cmdInsertClick();
    EXPECT_EQ(Ui(W()).cboSearch->currentText(), QStringLiteral("a.bc"));
}

// The caret position after an insert is the length of the trimmed text, and
// a recorded position beyond the text puts the token at the end.
TEST_F(RegexpPaletteTest, CaretAfterInsertAndPositionsOutsideTheText) {
    TfrmRegexp p(W());
    p.optOneOrMore->setChecked(true);
    SearchText(QStringLiteral("  x  "), 2);
    Ui(W()).cboSearch->lineEdit()->selectAll();
    // The full selection in the line edit is ignored: the token goes at the recorded position 2.
    p.cmdInsertClick();
    EXPECT_EQ(Ui(W()).cboSearch->currentText(), QStringLiteral("  +x  "));
    // "  +x  " trims to "+x", so the recorded caret becomes 2 rather than the untrimmed length of
    // 6.
    EXPECT_EQ(W().SearchCaretPos, 2);

    SearchText(QStringLiteral("ab"), 40);
    // Position 40 lies beyond the two-character text, so "+" is appended to give "ab+".
    p.cmdInsertClick();
    EXPECT_EQ(Ui(W()).cboSearch->currentText(), QStringLiteral("ab+"));
    SearchText(QString(), 0);
    p.optExcludeGroup->setChecked(true);
    p.cmdInsertClick();
    EXPECT_EQ(Ui(W()).cboSearch->currentText(), QStringLiteral("[^]"));
    // An empty box takes "[^]" as its whole text, and the caret becomes its length, 3.
    EXPECT_EQ(W().SearchCaretPos, 3);
}

TEST_F(RegexpPaletteTest, InsertWithNothingChosen) {
    TfrmRegexp p(W());
    SearchText(QStringLiteral("abc"), 1);
    p.cmdInsertClick();
    // Exactly one error prompt is recorded, and both the box text and the recorded caret stay as
    // they were.
    ASSERT_EQ(win.prompts->messages.size(), 1u);
    EXPECT_EQ(win.prompts->messages[0].icon, lorvane::MsgIcon::Error);
    EXPECT_EQ(win.prompts->messages[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(win.prompts->messages[0].text, QStringLiteral("You have not selected an item to insert"));
    EXPECT_EQ(Ui(W()).cboSearch->currentText(), QStringLiteral("abc"));
    EXPECT_EQ(W().SearchCaretPos, 1);
}

TEST_F(RegexpPaletteTest, EachPressOpensAPaletteThatFreesItselfOnClose) {
    lorvane::TWindowHooks hooks;
    lorvane::InstallSearchTools(W(), hooks);
    W().InstallHooks(hooks);
    ASSERT_TRUE(Ui(W()).cmdRegexp->isEnabled());
    W().move(30, 200);
    QApplication::processEvents();
    // Each click makes a new palette, so two clicks leave two children rather than reusing one.
    Ui(W()).cmdRegexp->click();
    Ui(W()).cmdRegexp->click();
    const QList<TfrmRegexp*> palettes = W().findChildren<TfrmRegexp*>();
    ASSERT_EQ(palettes.size(), 2);
    const QRect main = W().frameGeometry();
    for (TfrmRegexp* p : palettes) {
        EXPECT_TRUE(p->isVisible());
        EXPECT_EQ(p->x(), main.x() + Ui(W()).cmdRegexp->mapTo(&W(), QPoint(0, 0)).x());
        // QRect's bottom() is top + height - 1, so adding 1 gives the lower edge. Each palette
        // ends 30 pixels above the main frame's bottom, at the button's x.
        EXPECT_EQ(p->frameGeometry().bottom() + 1 + 30, main.y() + main.height());
    }
    QPointer<TfrmRegexp> first = palettes[0];
    first->cmdCloseClick();
    // Deletion after close is deferred, so the posted DeferredDelete events must be delivered
    // before the QPointer turns null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(W().findChildren<TfrmRegexp*>().size(), 1);
    // Closing the window itself, not only the Close button, also frees the palette.
    palettes[1]->close();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(W().findChildren<TfrmRegexp*>().isEmpty());
}

}  // namespace
