/*
 * Builds the fixed-size about dialog: a column of centred labels for product, version and maker,
 * two clickable link labels, and an OK button that accepts. Clicking a link hands a fixed address
 * from the header, not the label's text, to the desktop service to open. The first time the dialog
 * is shown, it is moved to the centre of its screen.
 */
#include "views/about/aboutwindow.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/gui/services.h"
#include "views/about/linklabel.h"

namespace lorvane {

TfrmAbout::TfrmAbout(QWidget* parent, TDesktop& desktop) : QDialog(parent), desktop_(desktop) {
    setWindowTitle(QStringLiteral("About"));
    // Only the title bar and close button are kept; together with setFixedSize, the dialog cannot
    // be resized.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(298, 173);

    auto* layout = new QVBoxLayout(this);
    lblProduct = new QLabel(QStringLiteral("Lorvane"), this);
    QFont productFont(QStringLiteral("Tahoma"), 12);
    productFont.setBold(true);
    lblProduct->setFont(productFont);
    QPalette navy = lblProduct->palette();
    navy.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    lblProduct->setPalette(navy);

    lblVersion = new QLabel(QStringLiteral("Version 3.14"), this);
    QFont versionFont(QStringLiteral("Tahoma"), 9);
    versionFont.setBold(true);
    lblVersion->setFont(versionFont);

    lblAuthor = new QLabel(QStringLiteral("Written by Dunmarsh Software"), this);
    lblWebPage = new TLinkLabel(QStringLiteral("www.dunmarsh.com"), this);
    lblEmail = new TLinkLabel(QStringLiteral("support@dunmarsh.com"), this);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);

    // The link labels are cast to QLabel so that all five share one element type for alignment and
    // layout.
    for (QLabel* l :
         {lblProduct, lblVersion, lblAuthor, static_cast<QLabel*>(lblWebPage), static_cast<QLabel*>(lblEmail)}) {
        l->setAlignment(Qt::AlignHCenter);
        layout->addWidget(l);
    }
    // The stretch pushes the OK button to the bottom of the fixed height.
    layout->addStretch(1);
    layout->addWidget(cmdOK, 0, Qt::AlignHCenter);

    connect(lblWebPage, &TLinkLabel::clicked, this, &TfrmAbout::lblWebPageClick);
    connect(lblEmail, &TLinkLabel::clicked, this, &TfrmAbout::lblEmailClick);
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

// A link that cannot be opened leaves the window as it is: there is nothing
// the user could do about it here.
void TfrmAbout::lblWebPageClick() { desktop_.OpenWithAssociated(QString::fromLatin1(kMakerWebPage)); }

void TfrmAbout::lblEmailClick() { desktop_.OpenWithAssociated(QString::fromLatin1(kMakerEmail)); }

void TfrmAbout::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The dialog is placed only on its first show, so one that is shown again stays wherever it
    // was moved.
    if (placed_) return;
    placed_ = true;
    // Centred on the screen, not on the main window.
    const QScreen* screen = parentWidget() != nullptr ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

}  // namespace lorvane
