// What the windows ask of the user and of the desktop, behind interfaces so
// that tests answer the questions and no test ever starts a program or waits
// on a modal dialog.
#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

namespace lorvane {

enum class MsgIcon { Information, Warning, Error, Question };

// Modal questions and messages.
class TPrompts {
public:
    virtual ~TPrompts() = default;
    // A message with one OK button. True when the user closed it; false when
    // the program's end closed it (a signal ends every event loop at once).
    virtual bool Message(QWidget* parent, MsgIcon icon, const QString& caption, const QString& text) = 0;
    // Yes/No; true for Yes.
    virtual bool Confirm(QWidget* parent, const QString& caption, const QString& text) = 0;
    // A warning with OK and a check box; `checked` is the box's state going
    // in and coming out. Returns the dialog's modal result (1 for OK).
    virtual int NoticeWithCheck(QWidget* parent, const QString& caption, const QString& text, const QString& checkText,
                                bool& checked) = 0;
    // Common dialogs; nullopt when cancelled.
    virtual std::optional<QString> ChooseFile(QWidget* parent, const QString& title, const QString& startPath) = 0;
    virtual std::optional<QString> ChooseFolder(QWidget* parent, const QString& startPath) = 0;
    virtual std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) = 0;
    virtual std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) = 0;
    // A password for an archive member, offering `initial` (the password in
    // use) as the entry's text; nullopt for Cancel.
    virtual std::optional<QString> AskPassword(QWidget* parent, const QString& caption, const QString& prompt,
                                               const QString& initial) = 0;
};

// Programs the windows start.
class TDesktop {
public:
    virtual ~TDesktop() = default;
    // The desktop entry that opens the file, empty when none is configured.
    virtual QString AssociatedApplication(const QString& path) = 0;
    // Opens the file with its associated application; false when it could not be started.
    virtual bool OpenWithAssociated(const QString& path) = 0;
    // Starts a program detached (never through a shell).
    virtual bool StartDetached(const QString& program, const QStringList& args) = 0;
};

struct TServices {
    std::shared_ptr<TPrompts> prompts;
    std::shared_ptr<TDesktop> desktop;
};

// The real dialogs and process starts.
TServices DesktopServices();

}  // namespace lorvane
