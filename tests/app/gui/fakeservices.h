// Answers for the windows' questions, and a record of what they showed and
// started, so that no test waits on a dialog or launches a program.
#pragma once

#include <QApplication>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/gui/mainwindow.h"
#include "app/gui/services.h"
#include "platform/locale/locale.h"
#include "tests/app/gui/mainwindowprobe.h"
#include "tests/support/testsupport.h"

namespace lorvane::guitest {

// One record per Message call, in call order; Texts() reads only the text of each.
struct ShownMessage {
    lorvane::MsgIcon icon;
    QString caption;
    QString text;
};

// Each prompt hands back an answer the test set beforehand and records what it was asked, so the
// fields are set before the window calls and read after.
class FakePrompts final : public lorvane::TPrompts {
public:
    std::vector<ShownMessage> messages;
    std::vector<QString> confirmations;
    bool confirmAnswer = true;
    int notices = 0;
    // What the window passed in for the check box; noticeCheckedOut is written back into it as the
    // user's choice.
    bool noticeCheckedIn = false;
    bool noticeCheckedOut = true;
    std::optional<QString> file;
    std::optional<QString> folder;
    std::optional<QFont> font;
    std::optional<QColor> color;
    QFont fontOffered;
    QColor colorOffered;
    std::deque<QString> passwords;  // the answers to the password prompts, in turn; Cancel after them
    std::vector<QString> passwordsOffered;
    bool closedByUser = true;  // false: the program's end closes every box

    // The return is closedByUser, so setting it false makes the window see every box as closed by
    // the program's end.
    bool Message(QWidget*, lorvane::MsgIcon icon, const QString& caption, const QString& text) override {
        messages.push_back(ShownMessage{icon, caption, text});
        return closedByUser;
    }
    bool Confirm(QWidget*, const QString&, const QString& text) override {
        confirmations.push_back(text);
        return confirmAnswer;
    }
    // Always answers 1 and counts the calls.
    int NoticeWithCheck(QWidget*, const QString&, const QString&, const QString&, bool& checked) override {
        ++notices;
        noticeCheckedIn = checked;
        checked = noticeCheckedOut;
        return 1;
    }
    // The preset optional comes back unchanged on every call, so one answer serves any number of
    // prompts.
    std::optional<QString> ChooseFile(QWidget*, const QString&, const QString&) override { return file; }
    std::optional<QString> ChooseFolder(QWidget*, const QString&) override { return folder; }
    // The font the window offers is kept in fontOffered for the test to check.
    std::optional<QFont> ChooseFont(QWidget*, const QFont& initial) override {
        fontOffered = initial;
        return font;
    }
    std::optional<QColor> ChooseColor(QWidget*, const QColor& initial) override {
        colorOffered = initial;
        return color;
    }
    // Every offered initial value is recorded, even when no answer is left. With passwords {"a",
    // "b"}, three prompts get "a", "b" and then nullopt, and passwordsOffered ends with three
    // entries.
    std::optional<QString> AskPassword(QWidget*, const QString&, const QString&, const QString& initial) override {
        passwordsOffered.push_back(initial);
        if (passwords.empty()) return std::nullopt;
        const QString answer = passwords.front();
        passwords.pop_front();
        return answer;
    }

    QStringList Texts() const {
        QStringList t;
        for (const auto& m : messages) t << m.text;
        return t;
    }
};

// Nothing is opened or started: each call is recorded and reported as successful, and every path
// gets the same association.
class FakeDesktop final : public lorvane::TDesktop {
public:
    QString association = QStringLiteral("org.example.viewer.desktop");
    QStringList associationAsked;
    QStringList opened;
    std::vector<std::pair<QString, QStringList>> started;

    QString AssociatedApplication(const QString& path) override {
        associationAsked << path;
        return association;
    }
    bool OpenWithAssociated(const QString& path) override {
        opened << path;
        return true;
    }
    bool StartDetached(const QString& program, const QStringList& args) override {
        started.emplace_back(program, args);
        return true;
    }
};

// A fresh settings folder and the default locale for one test.
class Environment {
public:
    // Points the settings folder at this object's own temporary folder and resets the locale, so
    // no test reads another's settings.
    Environment() {
        qputenv("LORVANE_CONFIG_DIR", QByteArray::fromStdString(config.path()));
        platform::SetLocale(platform::LocaleInfo{});
    }
    std::string SettingsFile() const { return config.path() + "Dunmarsh.ini"; }
    testsupport::TempDir config;
};

// A main window with fake services; the start-up notice is answered as set
// in `prompts` before the window is made.
struct Window {
    // Shared, so the window's services and the test hold the same fakes and the test can read what
    // the window did.
    std::shared_ptr<FakePrompts> prompts = std::make_shared<FakePrompts>();
    std::shared_ptr<FakeDesktop> desktop = std::make_shared<FakeDesktop>();
    std::unique_ptr<lorvane::TfrmMain> w;

    // Replaces any earlier window, and prompts must be set before this call to answer the start-up
    // notice.
    void Make(QStringList args = {}, std::string programFolder = testsupport::BinDir()) {
        w = std::make_unique<lorvane::TfrmMain>(lorvane::TServices{prompts, desktop}, std::move(args), nullptr,
                                                std::move(programFolder));
    }
    // Pending events are handled once, so the work queued by showing the window has run before the
    // test goes on.
    void Show() {
        w->show();
        QApplication::processEvents();
    }
};

}  // namespace lorvane::guitest
