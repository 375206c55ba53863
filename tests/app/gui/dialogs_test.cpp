// The real message boxes and password prompt, answered by a timer as they come up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <functional>
#include <tuple>
#include <vector>

#include "app/gui/dateedit.h"
#include "app/gui/services.h"
#include "tests/app/gui/fakeservices.h"

namespace {

struct Shown {
    int width = 0;
    int captionWidth = 0;
    int lineHeight = 0;  // of the bold title font
    // The widest label the box holds, and the width its text asks for.
    int labelWidth = 0;
    int labelNeeds = 0;
    Qt::WindowType type = Qt::Widget;
};

// Runs `ask`; once the first dialog it puts up is shown, `look` is given
// it, and then it is closed.
void LookAndClose(const std::function<void()>& ask, const std::function<void(QDialog*)>& look) {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        poll.stop();
        look(dialog);
        dialog->reject();
    });
    poll.start(10);
    ask();
}

// Runs `ask`, and closes the first dialog it puts up, noting its width and
// the width its caption takes in a bold title font; `meanwhile` acts on the
// shown dialog first, as the window system might.
Shown ShowAndClose(const std::function<void()>& ask, const std::function<void(QDialog&)>& meanwhile = {}) {
    Shown shown;
    LookAndClose(ask, [&](QDialog* dialog) {
        if (meanwhile) {
            meanwhile(*dialog);
            QApplication::processEvents();
        }
        QFont bold = dialog->font();
        bold.setBold(true);
        shown.width = dialog->width();
        shown.captionWidth = QFontMetrics(bold).horizontalAdvance(dialog->windowTitle());
        shown.lineHeight = QFontMetrics(bold).height();
        const auto note = [&shown](int needs, int width) {
            if (needs <= shown.labelNeeds) return;
            shown.labelNeeds = needs;
            shown.labelWidth = width;
        };
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text().isEmpty() || label->wordWrap() || !label->isVisible()) continue;
            note(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width());
        }
        // A box's text shown by a text of its own: its widest line, unbroken.
        for (const QTextEdit* text : dialog->findChildren<QTextEdit*>()) {
            if (!text->isVisible()) continue;
            for (const QString& line : text->toPlainText().split(QLatin1Char('\n')))
                note(text->fontMetrics().horizontalAdvance(line), text->viewport()->width());
        }
        shown.type = dialog->windowType();
    });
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

// A message box counts as read when the user closed it (OK, Escape, the
// title bar's close button), not when its loop was left without them.
TEST(DialogsTest, MessageSaysWhetherTheUserClosedIt) {
    const auto prompts = lorvane::DesktopServices().prompts;
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    const std::pair<const char*, std::function<void(QDialog*)>> cases[] = {
        {"OK", [](QDialog* d) { qobject_cast<QMessageBox*>(d)->button(QMessageBox::Ok)->click(); }},
        {"Escape", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }},
        {"title bar", [](QDialog* d) { d->close(); }},
        {"left from outside", [](QDialog* d) { d->hide(); }},
    };
    for (const auto& [name, end] : cases) {
        SCOPED_TRACE(name);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&, end = end] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog || !dialog->isVisible()) return;
            poll.stop();
            end(dialog);
        });
        poll.start(10);
        const bool read =
            prompts->Message(&owner, lorvane::MsgIcon::Warning, QStringLiteral("Lorvane"), QStringLiteral("Kept."));
        EXPECT_EQ(read, std::string(name) != "left from outside");
    }
}

// The real boxes of "Search saved" and "No files found" under their short
// captions: the title bar's icon and three buttons take about seven lines
// of its font beside the caption.
TEST(DialogsTest, ShortCaptionsKeepRoomForTheTitleBarsButtons) {
    const auto prompts = lorvane::DesktopServices().prompts;
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    const std::pair<const char*, const char*> cases[] = {
        {"Information", "Search saved"}, {"Message", "No files found"}, {"Lorvane", "OK"}};
    for (const auto& [caption, text] : cases) {
        SCOPED_TRACE(caption);
        const Shown shown = ShowAndClose([&, caption = caption, text = text] {
            prompts->Message(&owner, lorvane::MsgIcon::Information, QString::fromLatin1(caption),
                             QString::fromLatin1(text));
        });
        EXPECT_GE(shown.width, shown.captionWidth + 8 * shown.lineHeight);
        EXPECT_GE(shown.labelWidth, shown.labelNeeds);
    }
}

namespace {

// Real message boxes; every other question answered by the fakes.
class RealMessages final : public lorvane::TPrompts {
public:
    bool Message(QWidget* parent, lorvane::MsgIcon icon, const QString& caption, const QString& text) override {
        return real->Message(parent, icon, caption, text);
    }
    bool Confirm(QWidget* parent, const QString& caption, const QString& text) override {
        return fake.Confirm(parent, caption, text);
    }
    int NoticeWithCheck(QWidget* parent, const QString& caption, const QString& text, const QString& checkText,
                        bool& checked) override {
        return fake.NoticeWithCheck(parent, caption, text, checkText, checked);
    }
    std::optional<QString> ChooseFile(QWidget* parent, const QString& title, const QString& startPath) override {
        return fake.ChooseFile(parent, title, startPath);
    }
    std::optional<QString> ChooseFolder(QWidget* parent, const QString& startPath) override {
        return fake.ChooseFolder(parent, startPath);
    }
    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override {
        return fake.ChooseFont(parent, initial);
    }
    std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) override {
        return fake.ChooseColor(parent, initial);
    }
    std::optional<QString> AskPassword(QWidget* parent, const QString& caption, const QString& prompt,
                                       const QString& initial) override {
        return fake.AskPassword(parent, caption, prompt, initial);
    }

    std::shared_ptr<lorvane::TPrompts> real = lorvane::DesktopServices().prompts;
    lorvane::guitest::FakePrompts fake;
};

}  // namespace

// A date box left with a bad date by a press on Search: the box comes up
// while the focus changes, inside the press, and the window manager may
// then give it the size it had before its own layout ran. Its own width,
// once shown, holds its whole text and its caption with the title bar's
// buttons.
TEST(DialogsTest, BoxRaisedWhileAPressTakesTheFocusIsWhole) {
    lorvane::guitest::Environment env;
    lorvane::TfrmMain w(
        lorvane::TServices{std::make_shared<RealMessages>(), std::make_shared<lorvane::guitest::FakeDesktop>()}, {},
        nullptr, lorvane::testsupport::BinDir());
    w.show();
    Ui(w).chkDateRange->setChecked(true);
    for (lorvane::TDateEdit* box : {Ui(w).txtFromDate, Ui(w).txtToDate}) {
        SCOPED_TRACE(box == Ui(w).txtFromDate ? "From" : "To");
        w.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        box->setFocus(Qt::TabFocusReason);
        box->setText(QStringLiteral("13/45/2009"));
        const Shown shown = ShowAndClose([&] { QTest::mousePress(Ui(w).cmdSearch, Qt::LeftButton); },
                                         [](QDialog& dialog) { dialog.windowHandle()->resize(104, dialog.height()); });
        EXPECT_GE(shown.labelNeeds, QFontMetrics(w.font()).horizontalAdvance(QStringLiteral("13/45/2009")));
        EXPECT_GE(shown.labelWidth, shown.labelNeeds);
        EXPECT_GE(shown.width, shown.captionWidth + 8 * shown.lineHeight);
        // Let go away from Search, so that no search starts.
        QTest::mouseRelease(Ui(w).txtFilespec, Qt::LeftButton);
        box->clear();
    }
}

namespace {

// Where the first dialog that `ask` puts up lies, on which screen, and
// whether its text shows whole: each label's text, broken anywhere, fits the
// label, and the label itself says it does.
struct Placed {
    QRect frame;
    QRect free;  // the screen's available area
    std::vector<QRect> buttons;
    bool textWhole = true;
    // The widest text the box shows in a text of its own, and whether that
    // text scrolls.
    int textWidth = 0;
    bool scrolls = false;
};

// A path without blanks of five folders of 201 characters, in a failure
// and in a password prompt.
QString LongPath() {
    QString path;
    for (const QChar c : QStringLiteral("abcde")) path += QLatin1Char('/') + QString(201, c);
    return path;
}

QString FailureNamingALongPath() {
    return QStringLiteral("Cannot write ") + LongPath() + QStringLiteral("/x.txt: Operation not permitted");
}

QString PromptNamingALongPath() {
    return QStringLiteral("Enter password for RAR file ") + LongPath() +
           QStringLiteral(".rar\nor click Cancel to skip this file.");
}

Placed PlaceAndClose(const std::function<void()>& ask) {
    Placed placed;
    LookAndClose(ask, [&](QDialog* dialog) {
        QApplication::processEvents();
        placed.frame = dialog->frameGeometry();
        placed.free = dialog->screen()->availableGeometry();
        for (const QPushButton* b : dialog->findChildren<QPushButton*>()) {
            if (b->isVisible()) placed.buttons.emplace_back(b->mapToGlobal(QPoint(0, 0)), b->size());
        }
        for (const QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->text().isEmpty() || !label->isVisible()) continue;
            const QRect room = label->contentsRect();
            const int needs = label->fontMetrics()
                                  .boundingRect(QRect(0, 0, room.width(), 1 << 20), Qt::TextWrapAnywhere, label->text())
                                  .height();
            const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                                : label->sizeHint().width() <= label->width();
            if (needs > room.height() || !fits) placed.textWhole = false;
        }
        for (const QTextEdit* text : dialog->findChildren<QTextEdit*>()) {
            if (!text->isVisible()) continue;
            const QSizeF laidOut = text->document()->size();
            if (laidOut.height() > text->viewport()->height() || laidOut.width() > text->viewport()->width() ||
                text->verticalScrollBar()->maximum() > 0)
                placed.textWhole = false;
            placed.textWidth = std::max(placed.textWidth, text->viewport()->width());
            if (text->verticalScrollBar()->isVisible() && text->verticalScrollBar()->maximum() > 0)
                placed.scrolls = true;
        }
    });
    return placed;
}

}  // namespace

// A failure that names a long path without blanks (five folders of 201
// characters), and a password prompt that names such an archive, on a wide
// and on a small screen: the box stays on its owner's screen, its text shows
// whole, broken inside the box, and every button can be reached.
TEST(DialogsTest, BoxesWithALongPathStayOnTheScreen) {
    const QString failure = FailureNamingALongPath();
    const QString prompt = PromptNamingALongPath();
    const auto prompts = lorvane::DesktopServices().prompts;
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_GE(screens.size(), 2);  // tests/offscreen.json: 1280x1024 and 800x600
    for (QScreen* screen : screens) {
        QWidget owner;
        owner.setScreen(screen);
        owner.setGeometry(QRect(screen->geometry().topLeft() + QPoint(20, 20), QSize(400, 300)));
        owner.show();
        const std::pair<const char*, std::function<void()>> cases[] = {
            {"message", [&] { prompts->Message(&owner, lorvane::MsgIcon::Error, QStringLiteral("Error"), failure); }},
            {"password", [&] { prompts->AskPassword(&owner, QStringLiteral("Password"), prompt, QString()); }},
        };
        for (const auto& [name, ask] : cases) {
            SCOPED_TRACE(QStringLiteral("%1 on %2x%3")
                             .arg(QString::fromLatin1(name))
                             .arg(screen->size().width())
                             .arg(screen->size().height())
                             .toStdString());
            const Placed placed = PlaceAndClose(ask);
            EXPECT_EQ(placed.free, screen->availableGeometry());
            EXPECT_TRUE(placed.free.contains(placed.frame)) << placed.frame.width() << "x" << placed.frame.height()
                                                            << " at " << placed.frame.x() << "," << placed.frame.y();
            EXPECT_FALSE(placed.buttons.empty());
            for (const QRect& button : placed.buttons) EXPECT_TRUE(placed.frame.contains(button));
            EXPECT_TRUE(placed.textWhole);
        }
    }
}

namespace {

// A path of `length` characters, of folders of 200 letters each.
QString PathOf(int length) {
    QString path;
    for (int i = 0; path.size() < length; ++i) path += QLatin1Char('/') + QString(199, QChar(u'a' + i % 26));
    return path.left(length);
}

}  // namespace

// On an 800x600 screen: a box that fits keeps its size, a short text on
// its line and a long one 80 letters wide; one whose text, 80 letters wide,
// would make it taller than the screen widens; one still too tall at the
// screen's whole free width scrolls its text, and the box and its buttons
// stay on the screen.
TEST(DialogsTest, ABoxTallerThanTheScreenWidensThenScrolls) {
    const auto prompts = lorvane::DesktopServices().prompts;
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_GE(screens.size(), 2);
    QScreen* small = screens.at(1);
    ASSERT_EQ(small->size(), QSize(800, 600));
    QWidget owner;
    owner.setScreen(small);
    owner.setGeometry(QRect(small->geometry().topLeft() + QPoint(20, 20), QSize(400, 300)));
    owner.show();
    const int reading = QFontMetrics(owner.font()).horizontalAdvance(QLatin1Char('x')) * 80;
    enum class Box { Short, Kept, Widened, Scrolls };
    const auto failure = [&](int length) {
        return [&, length] {
            prompts->Message(
                &owner, lorvane::MsgIcon::Error, QStringLiteral("Error"),
                QStringLiteral("Cannot write ") + PathOf(length) + QStringLiteral(": Operation not permitted"));
        };
    };
    const std::tuple<const char*, Box, std::function<void()>> cases[] = {
        {"short", Box::Short,
         [&] {
             prompts->Message(&owner, lorvane::MsgIcon::Information, QStringLiteral("Information"),
                              QStringLiteral("Search saved"));
         }},
        {"1,000 characters", Box::Kept, failure(1000)},
        {"3,000 characters", Box::Widened, failure(3000)},
        {"4,000 characters", Box::Scrolls, failure(4000)},
        {"password for 4,000 characters", Box::Scrolls,
         [&] {
             prompts->AskPassword(&owner, QStringLiteral("Password"),
                                  QStringLiteral("Enter password for RAR file ") + PathOf(4000) +
                                      QStringLiteral(".rar\nor click Cancel to skip this file."),
                                  QString());
         }},
    };
    for (const auto& [name, box, ask] : cases) {
        SCOPED_TRACE(name);
        const Placed placed = PlaceAndClose(ask);
        EXPECT_EQ(placed.free, small->availableGeometry());
        EXPECT_TRUE(placed.free.contains(placed.frame)) << placed.frame.width() << "x" << placed.frame.height()
                                                        << " at " << placed.frame.x() << "," << placed.frame.y();
        EXPECT_FALSE(placed.buttons.empty());
        for (const QRect& button : placed.buttons) EXPECT_TRUE(placed.frame.contains(button));
        switch (box) {
            case Box::Short:
                EXPECT_LT(placed.textWidth, reading);
                EXPECT_TRUE(placed.textWhole);
                break;
            case Box::Kept:
                EXPECT_EQ(placed.textWidth, reading);
                EXPECT_TRUE(placed.textWhole);
                break;
            case Box::Widened:
                EXPECT_GT(placed.textWidth, reading);
                EXPECT_LT(placed.frame.width(), placed.free.width());
                EXPECT_TRUE(placed.textWhole);
                break;
            case Box::Scrolls:
                EXPECT_EQ(placed.frame.width(), placed.free.width());
                EXPECT_TRUE(placed.scrolls);
                break;
        }
    }
}

namespace {

// What the first dialog that `ask` puts up gives, for each text it shows,
// when that text is selected whole and copied, as a user would with Ctrl+A
// and Ctrl+C once it has the focus.
QStringList CopiedAndClosed(const std::function<void()>& ask) {
    QStringList copied;
    LookAndClose(ask, [&](QDialog* dialog) {
        QApplication::processEvents();
        std::vector<QWidget*> texts;
        for (QLabel* label : dialog->findChildren<QLabel*>()) {
            if (label->isVisible() && !label->text().isEmpty()) texts.push_back(label);
        }
        for (QTextEdit* text : dialog->findChildren<QTextEdit*>()) {
            if (text->isVisible()) texts.push_back(text);
        }
        for (QWidget* text : texts) {
            QGuiApplication::clipboard()->clear();
            text->setFocus(Qt::MouseFocusReason);
            QTest::keyClick(text, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(text, Qt::Key_C, Qt::ControlModifier);
            copied << QGuiApplication::clipboard()->text();
        }
    });
    return copied;
}

}  // namespace

// The text of every box, and the password prompt's, copied whole, is the
// text given, character for character: a long path copied from a box names
// the file. A no-break space and a line separator inside a line stay what
// they are; only a line break is copied as a line feed, whichever the text
// had.
TEST(DialogsTest, TextCopiedFromABoxIsTheTextGiven) {
    const QString failure = FailureNamingALongPath();
    const QString prompt = PromptNamingALongPath();
    const auto prompts = lorvane::DesktopServices().prompts;
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    bool checked = false;
    const auto message = [&](const QString& text) {
        return [&, text] { prompts->Message(&owner, lorvane::MsgIcon::Information, QStringLiteral("Note"), text); };
    };
    const QString noBreak = QStringLiteral("Cannot write /data/Annual\u00a0report.txt: Operation not permitted");
    const QString lineSeparator = QStringLiteral("First\u2028second line");
    // name, text given, text copied, the box
    const std::tuple<const char*, QString, QString, std::function<void()>> cases[] = {
        {"message", failure, failure,
         [&] { prompts->Message(&owner, lorvane::MsgIcon::Error, QStringLiteral("Error"), failure); }},
        {"confirm", failure, failure, [&] { prompts->Confirm(&owner, QStringLiteral("Confirm"), failure); }},
        {"notice", failure, failure,
         [&] { prompts->NoticeWithCheck(&owner, QStringLiteral("Note"), failure, QStringLiteral("Again"), checked); }},
        {"password", prompt, prompt,
         [&] { prompts->AskPassword(&owner, QStringLiteral("Password"), prompt, QString()); }},
        // A short text with a tab and two lines.
        {"short", QStringLiteral("Line\tone\nLine two"), QStringLiteral("Line\tone\nLine two"),
         message(QStringLiteral("Line\tone\nLine two"))},
        {"no-break space", noBreak, noBreak, message(noBreak)},
        {"no-break space in a prompt", noBreak, noBreak,
         [&] { prompts->AskPassword(&owner, QStringLiteral("Password"), noBreak, QString()); }},
        {"line separator", lineSeparator, lineSeparator, message(lineSeparator)},
        {"CR LF", QStringLiteral("One\r\nTwo\r\n\r\nThree"), QStringLiteral("One\nTwo\n\nThree"),
         message(QStringLiteral("One\r\nTwo\r\n\r\nThree"))},
        {"CR and paragraph separator", QStringLiteral("One\rTwo\u2029Three"), QStringLiteral("One\nTwo\nThree"),
         message(QStringLiteral("One\rTwo\u2029Three"))},
    };
    for (const auto& [name, given, expected, ask] : cases) {
        SCOPED_TRACE(name);
        const QStringList copied = CopiedAndClosed(ask);
        QStringList sizes;
        for (const QString& c : copied) sizes << QString::number(c.size());
        EXPECT_TRUE(copied.contains(expected))
            << given.size() << " characters given, copied: " << sizes.join(QStringLiteral(", ")).toStdString();
    }
}
