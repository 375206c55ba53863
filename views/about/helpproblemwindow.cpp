/*
 * Builds a small fixed-size dialog that explains what to do when the help cannot be opened and
 * offers to open the update page. The constructor puts the wrapped text above a centred pair of
 * buttons and connects them. Get Update hands kHelpFixPage to the desktop service and warns
 * through the prompts service only when that call reports failure; Close rejects the dialog. Both
 * services are held by reference, so they must outlive the dialog.
 */
#include "views/about/helpproblemwindow.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/gui/services.h"

namespace lorvane {

TfrmHelpProblem::TfrmHelpProblem(QWidget* parent, TPrompts& prompts, TDesktop& desktop)
    : QDialog(parent), prompts_(prompts), desktop_(desktop) {
    setWindowTitle(QStringLiteral("How to Fix Problem Accessing Help"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The size is fixed at 334 by 202, so the wrapped text has to fit at the 8-point size set
    // below.
    setFixedSize(334, 202);

    auto* layout = new QVBoxLayout(this);
    lblText =
        new QLabel(QStringLiteral("The help system of Lorvane requires a current version of Microsoft's HTML Help "
                                  "engine. If an error occurs when you open the help, HTML Help is either not "
                                  "installed (possible on Windows 95) or not current (possible on certain versions "
                                  "of Windows 98, ME or NT).\n\n"
                                  "If you have an active Internet connection, you can download the current version "
                                  "from our web site by clicking the Get Update button below."),
                   this);
    lblText->setWordWrap(true);
    lblText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont textFont = lblText->font();
    // Tahoma where it is installed; elsewhere the dialog's own face at the same size.
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) textFont.setFamily(QStringLiteral("Tahoma"));
    textFont.setPointSize(8);
    lblText->setFont(textFont);
    layout->addWidget(lblText, 1);

    auto* buttons = new QHBoxLayout;
    cmdGetFix = new QPushButton(QStringLiteral("&Get Update"), this);
    cmdClose = new QPushButton(QStringLiteral("Close"), this);
    // A stretch on each side keeps the two buttons together in the middle of the row.
    buttons->addStretch(1);
    buttons->addWidget(cmdGetFix);
    buttons->addWidget(cmdClose);
    buttons->addStretch(1);
    layout->addLayout(buttons);

    connect(cmdGetFix, &QPushButton::clicked, this, &TfrmHelpProblem::cmdGetFixClick);
    connect(cmdClose, &QPushButton::clicked, this, &TfrmHelpProblem::cmdCloseClick);
}

void TfrmHelpProblem::cmdGetFixClick() {
    // The browser chooses its own window; the dialog stays open either way.
    if (!desktop_.OpenWithAssociated(QString::fromLatin1(kHelpFixPage))) {
        prompts_.Message(this, MsgIcon::Warning, QStringLiteral("Error"),
                         QStringLiteral("Unable to connect to Web page"));
    }
}

// Ends exec() with Rejected.
void TfrmHelpProblem::cmdCloseClick() { reject(); }

}  // namespace lorvane
