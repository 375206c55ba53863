// Which handler each control and menu item runs.
#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>

#include "app/gui/dateedit.h"
#include "app/gui/foldertree.h"
#include "app/gui/guardhandler.h"
#include "app/gui/mainwindow.h"

namespace lorvane {

// Every command except Exit, the popup and the date message runs through Guarded or GuardHandler
// with the window's prompts.
void TfrmMain::ConnectHandlers() {
    TPrompts& prompts = *services_.prompts;
    connect(cmdSearch, &QPushButton::clicked, this, Guarded(this, prompts, &TfrmMain::cmdSearchClick));
    connect(cmdStop, &QPushButton::clicked, this, Guarded(this, prompts, &TfrmMain::cmdStopClick));
    connect(cmdFolder, &QPushButton::clicked, this, Guarded(this, prompts, &TfrmMain::cmdFolderClick));
    // The guard is inside lstFiles1Click, so it is not wrapped again here.
    connect(lstFiles1, &QTreeView::clicked, this, [this] { lstFiles1Click(); });
    connect(lstFiles1->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        GuardHandler(this, *services_.prompts, [this, column] { lstFiles1ColumnClick(column); });
    });
    // A right-click on empty space shows no menu. The position is in viewport coordinates, as
    // indexAt takes them, so it is mapped from the viewport.
    connect(lstFiles1, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (lstFiles1->indexAt(pos).isValid()) mnuFilesPopup->popup(lstFiles1->viewport()->mapToGlobal(pos));
    });
    connect(lstLines1, &QTreeView::doubleClicked, this, Guarded(this, prompts, &TfrmMain::lstLines1DblClick));
    connect(View1, &QAction::triggered, this, Guarded(this, prompts, &TfrmMain::View1Click));
    connect(Open1, &QAction::triggered, this, Guarded(this, prompts, &TfrmMain::Open1Click));
    connect(Edit1, &QAction::triggered, this, Guarded(this, prompts, &TfrmMain::Edit1Click));
    connect(Refresh1, &QAction::triggered, this, Guarded(this, prompts, &TfrmMain::Refresh1Click));
    connect(Preferences1, &QAction::triggered, this, Guarded(this, prompts, &TfrmMain::Preferences1Click));
    connect(Contents1, &QAction::triggered, this, Guarded(this, prompts, &TfrmMain::Contents1Click));
    connect(Exit1, &QAction::triggered, this, &QWidget::close);

    // Takes a pointer to one of TWindowHooks' function members. The slot reads hooks_ at click
    // time, not at connect time, so a hook set later still runs, and one left empty does nothing.
    auto hook = [this](std::function<void()> TWindowHooks::*member) {
        return [this, member] {
            GuardHandler(this, *services_.prompts, [this, member] {
                if (hooks_.*member) (hooks_.*member)();
            });
        };
    };
    connect(RetrieveSearch1, &QAction::triggered, this, hook(&TWindowHooks::retrieveSearch));
    connect(SaveSearch1, &QAction::triggered, this, hook(&TWindowHooks::saveSearch));
    connect(HowtoFixProblemAccessingHelp1, &QAction::triggered, this, hook(&TWindowHooks::helpProblem));
    connect(About1, &QAction::triggered, this, hook(&TWindowHooks::about));
    connect(cmdPrint, &QPushButton::clicked, this, hook(&TWindowHooks::print));
    connect(cmdReplace, &QPushButton::clicked, this, hook(&TWindowHooks::replace));
    connect(cmdCopyMove, &QPushButton::clicked, this, hook(&TWindowHooks::copyMove));
    connect(cmdRegexp, &QPushButton::clicked, this, hook(&TWindowHooks::insertRegexp));
    connect(Dir1, &TFolderTree::rightClicked, this,
            [this] { GuardHandler(this, *services_.prompts, [this] { Dir1MouseDown(Qt::RightButton); }); });

    // Both date edits share one message, which quotes the rejected text.
    for (TDateEdit* e : {txtFromDate, txtToDate}) {
        connect(e, &TDateEdit::invalidDateLeft, this, [this](const QString& text) {
            services_.prompts->Message(this, MsgIcon::Error, QStringLiteral("Lorvane"),
                                       QStringLiteral("'%1' is not a valid date").arg(text));
        });
    }
    // The file list's key releases, the combo's keys and clicks, and the match viewport's resizes
    // all go through eventFilter.
    lstFiles1->installEventFilter(this);
    // The box hands its key releases straight to its line edit, past any
    // filter there; mouse releases go to the line edit itself.
    cboSearch->installEventFilter(this);
    cboSearch->lineEdit()->installEventFilter(this);
    lstLines1->viewport()->installEventFilter(this);
    UpdateHookedCommands();
}

// Only side effects happen here: every event goes on to QMainWindow's filter, whose answer is
// returned, so none is consumed.
bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lstFiles1 && event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Auto-repeats are skipped, so a held key runs lstFiles1KeyUp once, on its real release.
        if (!key->isAutoRepeat()) {
            const int k = key->key();
            GuardHandler(this, *services_.prompts, [this, k] { lstFiles1KeyUp(k); });
        }
    } else if (watched == lstLines1->viewport() && event->type() == QEvent::Resize) {
        SetMatchColumnWidths();
    } else if (watched == cboSearch || watched == cboSearch->lineEdit()) {
        if (event->type() == QEvent::KeyRelease) {
            cboSearchKeyUp();
        } else if (event->type() == QEvent::MouseButtonRelease) {
            ComboBoxMouseUp();
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Only a right button runs the dirListing hook, and only when one is set.
void TfrmMain::Dir1MouseDown(Qt::MouseButton button) {
    if (button == Qt::RightButton && hooks_.dirListing) hooks_.dirListing();
}

// The selection start, or the caret when nothing is selected.
void TfrmMain::cboSearchKeyUp() {
    // For example, in "abcdef" with "cd" selected, either way round, the result is 2; with no
    // selection and the caret after "d", it is 4.
    const QLineEdit* e = cboSearch->lineEdit();
    SearchCaretPos = e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

// A click can move the caret, so it records the same position a key release does.
void TfrmMain::ComboBoxMouseUp() { cboSearchKeyUp(); }

}  // namespace lorvane
