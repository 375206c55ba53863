// The window's side of a search: the inputs handed to the engine, the
// controls while it runs, and what follows its end.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>

#include "app/gui/elidedlabel.h"
#include "app/gui/filelistmodel.h"
#include "app/gui/foldertree.h"
#include "app/gui/guards.h"
#include "app/gui/inputdrop.h"
#include "app/gui/mainwindow.h"
#include "app/gui/matchlistmodel.h"
#include "app/search/searchengine.h"
#include "platform/files/runfolder.h"

namespace lorvane {

void TfrmMain::cmdSearchClick() {
    // Search's accelerator still works during a search; a second one is ignored.
    if (SearchRunning()) return;
    app::search::SearchRequest request = SearchInputs();
    if (request.searchListedOnly) request.listedRows = fileModel_->Rows();

    app::search::SearchOutcome outcome = app::search::SearchOutcome::NotStarted;
    {
        // Whatever happens inside, Stop goes and the cursor comes back.
        struct Restore {
            TfrmMain* w;
            ~Restore() {
                w->searchCursor_.reset();
                // A search left by an error ends here, not in SearchEnding.
                if (w->cmdStop->isVisible()) DropPendingInput();
                w->cmdStop->hide();
            }
        } restore{this};
        outcome = engine_->Search(request, *this);
    }

    switch (outcome) {
        case app::search::SearchOutcome::NoFiles:
        case app::search::SearchOutcome::NoMatches:
            lstFiles1->setEnabled(false);
            chkSearchListed->setEnabled(false);
            chkSearchListed->setChecked(false);
            break;
        case app::search::SearchOutcome::Found:
            chkSearchListed->setEnabled(true);
            lstFiles1->setFocus();
            if (fileModel_->rowCount() > 0) {
                lstFiles1->setCurrentIndex(fileModel_->index(0, 0));
                ShowMatches(false);
                // Stop is hidden, but the window has not repainted while the
                // matches were built: a click on it, or a key, waited and
                // would reach Search as a new command.
                DropPendingInput();
            }
            SetResultCommandsEnabled(true);
            chkSearchListed->setChecked(false);
            break;
        case app::search::SearchOutcome::Ignored:
        case app::search::SearchOutcome::NotStarted: break;
    }
    const bool ran = outcome == app::search::SearchOutcome::NoFiles ||
                     outcome == app::search::SearchOutcome::NoMatches || outcome == app::search::SearchOutcome::Found;
    if (ran && !endingForSignal_ && !engine_->PassedOver().Empty()) {
        // Once per search, after the finish and its own box: what the size
        // and room bounds left out and what damaged archives lost, so a
        // partial result never looks whole.
        services_.prompts->Message(this, MsgIcon::Information, QStringLiteral("Information"),
                                   QString::fromStdString(engine_->PassedOver().Text()));
    }
    if (closePending_) {
        closePending_ = false;
        close();
    }
}

void TfrmMain::cmdStopClick() {
    if (engine_) engine_->Stop();
}

void TfrmMain::EndForSignal() {
    endingForSignal_ = true;
    if (engine_) engine_->Stop();
}

void TfrmMain::RemoveRunFolder() {
    if (runFolder_) runFolder_->Remove();
}

void TfrmMain::PumpMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void TfrmMain::ShowStatus(const std::string& text) {
    pnlStatus->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    pnlStatus->repaint();
}

void TfrmMain::ShowMessage(app::search::MessageKind kind, const std::string& caption, const std::string& text) {
    if (endingForSignal_) return;
    const MsgIcon icon = kind == app::search::MessageKind::Error ? MsgIcon::Error : MsgIcon::Information;
    services_.prompts->Message(this, icon, QString::fromStdString(caption), QString::fromStdString(text));
}

void TfrmMain::SearchStarting(const app::search::SearchRequest& request) {
    searchCursor_ = std::make_unique<TWaitCursor>();
    cmdStop->setGeometry(cmdSearch->geometry());
    cmdStop->show();
    cmdStop->raise();
    lblMatches->hide();
    lstFiles1->setEnabled(true);
    lstLines1->setEnabled(false);
    SetResultCommandsEnabled(false);
    // The history takes every search, repeats included.
    const QString typed = QString::fromStdString(request.searchText);
    cboSearch->insertItem(0, typed);
    cboSearch->setCurrentIndex(0);
    cboSearch->setEditText(typed);
    if (request.searchListedOnly) {
        printFeed_.lstFiles2 = fileModel_->Rows();
        printFeed_.lstFiles2Selected = -1;
    }
    fileModel_->Clear();
    matchModel_->Clear();
}

void TfrmMain::RowAdded(const app::search::TResultRow& row, size_t /*index*/) { fileModel_->Append(row); }

void TfrmMain::SearchEnding() {
    // What the user clicked or typed while a long step held the window was
    // meant for the search that ran (mostly a click on Stop); it must not
    // reach Search, back under the pointer, as a new command.
    DropPendingInput();
    cmdStop->hide();
    cmdReplace->setEnabled(false);
    searchCursor_.reset();
}

std::optional<std::string> TfrmMain::AskPassword(const std::string& caption, const std::string& prompt,
                                                 const std::string& initial) {
    const auto p = services_.prompts->AskPassword(this, QString::fromStdString(caption), QString::fromStdString(prompt),
                                                  QString::fromStdString(initial));
    if (!p) return std::nullopt;
    return p->toStdString();
}

}  // namespace lorvane
