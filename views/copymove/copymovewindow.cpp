/*
 * Runs the copy or move window. The caller fills the list with AddFile, each entry keeping its
 * path bytes. The user checks entries and picks or makes a folder in the destination tree, and
 * Copy or Move passes every checked path to CopyOrMoveFiles. That method confirms once, then
 * copies or moves one file at a time, optionally below a recreated copy of the file's folder path.
 * It shows the running count in the status bar and reports each failure and a final total through
 * the prompts service, which every handler also receives through Guarded.
 */
#include "views/copymove/copymovewindow.h"

#include <QCheckBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <exception>
#include <filesystem>
#include <system_error>

#include "app/core/fileops.h"
#include "app/gui/guardhandler.h"
#include "app/gui/guards.h"
#include "app/gui/services.h"
#include "views/copymove/copymovepaths.h"
#include "views/copymove/destinationtree.h"

namespace lorvane {
namespace {

// Where an entry keeps its path: the bytes as stored, so that a name that is
// not valid UTF-8 still reaches the file system unchanged.
constexpr int kPathRole = Qt::UserRole;

QString PathString(const std::string& path) {
    // The size is passed so that the whole string is decoded, embedded NUL bytes included.
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

}  // namespace

TfrmCopyMove::TfrmCopyMove(QWidget* parent, TPrompts& prompts) : QDialog(parent), prompts_(prompts) {
    setWindowTitle(QStringLiteral("Copy or Move Files"));
    // A fixed border with only the system menu.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    BuildControls();
}

void TfrmCopyMove::BuildControls() {
    auto* outer = new QVBoxLayout(this);
    // No outer margin or spacing, so the status bar lies along the window's bottom edge while the
    // controls keep the inner layout's margins.
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* body = new QWidget(this);
    auto* main = new QVBoxLayout(body);
    outer->addWidget(body);

    lblFiles = new QLabel(QStringLiteral("Select files to copy or move"), body);
    main->addWidget(lblFiles);
    auto* filesRow = new QHBoxLayout;
    lstFiles = new QListWidget(body);
    lstFiles->setMinimumSize(440, 130);
    filesRow->addWidget(lstFiles, 1);
    auto* selectColumn = new QVBoxLayout;
    cmdSelect = new QPushButton(QStringLiteral(" &Select\nAll Files"), body);
    cmdUnselect = new QPushButton(QStringLiteral("&Unselect\n All Files"), body);
    selectColumn->addWidget(cmdSelect);
    selectColumn->addWidget(cmdUnselect);
    selectColumn->addStretch(1);
    filesRow->addLayout(selectColumn);
    main->addLayout(filesRow);

    lblDestination = new QLabel(QStringLiteral("Select destination directory"), body);
    main->addWidget(lblDestination);
    auto* destRow = new QHBoxLayout;
    Dir1 = new TDestinationTree(body);
    Dir1->setMinimumSize(440, 200);
    destRow->addWidget(Dir1, 1);
    auto* destColumn = new QVBoxLayout;
    cmdNewFolder = new QPushButton(QStringLiteral("   Create\nNew Folder"), body);
    destColumn->addWidget(cmdNewFolder);
    destColumn->addStretch(1);
    destRow->addLayout(destColumn);
    main->addLayout(destRow);

    chkCreateDirs = new QCheckBox(QStringLiteral("Recreate file paths under destination directory"), body);
    chkCreateDirs->setChecked(false);
    main->addWidget(chkCreateDirs);
    lblNote = new QLabel(
        QStringLiteral(
            "If this is not checked then duplicate file names\nwill overwrite each other (see help for details)."),
        body);
    QPalette notePalette = lblNote->palette();
    // Dark red draws attention to the overwrite warning.
    notePalette.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    lblNote->setPalette(notePalette);
    main->addWidget(lblNote);

    auto* buttons = new QHBoxLayout;
    cmdCopy = new QPushButton(QStringLiteral("&Copy Files"), body);
    cmdMove = new QPushButton(QStringLiteral("&Move Files"), body);
    cmdClose = new QPushButton(QStringLiteral("Close"), body);
    // Enter in the tree must not start a copy or close the window.
    for (QPushButton* b : {cmdSelect, cmdUnselect, cmdNewFolder, cmdCopy, cmdMove, cmdClose}) b->setAutoDefault(false);
    buttons->addStretch(1);
    buttons->addWidget(cmdCopy);
    buttons->addWidget(cmdMove);
    buttons->addWidget(cmdClose);
    main->addLayout(buttons);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);
    // The window takes the layout's size hint and cannot be resized, matching the fixed-border
    // window flags.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdSelect, &QPushButton::clicked, this, Guarded(this, prompts_, &TfrmCopyMove::cmdSelectClick));
    connect(cmdUnselect, &QPushButton::clicked, this, Guarded(this, prompts_, &TfrmCopyMove::cmdUnselectClick));
    connect(cmdNewFolder, &QPushButton::clicked, this, Guarded(this, prompts_, &TfrmCopyMove::cmdNewFolderClick));
    connect(cmdCopy, &QPushButton::clicked, this, Guarded(this, prompts_, &TfrmCopyMove::cmdCopyClick));
    connect(cmdMove, &QPushButton::clicked, this, Guarded(this, prompts_, &TfrmCopyMove::cmdMoveClick));
    // Esc reaches reject() as well, which closes the window the same way.
    connect(cmdClose, &QPushButton::clicked, this, Guarded(this, prompts_, &TfrmCopyMove::cmdCloseClick));
}

void TfrmCopyMove::AddFile(const std::string& path, bool checked) {
    auto* item = new QListWidgetItem(PathString(path), lstFiles);
    // The shown text is decoded as UTF-8 and can lose bytes that are not valid UTF-8; this role
    // keeps the exact bytes for CheckedFiles.
    item->setData(kPathRole, QByteArray::fromStdString(path));
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

std::vector<std::string> TfrmCopyMove::CheckedFiles() const {
    std::vector<std::string> files;
    for (int i = 0; i < lstFiles->count(); ++i) {
        const QListWidgetItem* item = lstFiles->item(i);
        // Reads the stored bytes, not the shown text, so a path comes back exactly as it was
        // passed to AddFile.
        if (item->checkState() == Qt::Checked) files.push_back(item->data(kPathRole).toByteArray().toStdString());
    }
    return files;
}

void TfrmCopyMove::SetAllChecked(bool checked) {
    for (int i = 0; i < lstFiles->count(); ++i) lstFiles->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmCopyMove::cmdSelectClick() { SetAllChecked(true); }

void TfrmCopyMove::cmdUnselectClick() { SetAllChecked(false); }

void TfrmCopyMove::cmdNewFolderClick() {
    QString error;
    Dir1->CreateNewFolder(error);
    // An empty error with nothing made means no folder was selected; that case shows nothing.
    if (!error.isEmpty()) prompts_.Message(this, MsgIcon::Error, QStringLiteral("Error"), error);
}

void TfrmCopyMove::cmdCopyClick() { CopyOrMoveFiles("C"); }

void TfrmCopyMove::cmdMoveClick() { CopyOrMoveFiles("M"); }

void TfrmCopyMove::cmdCloseClick() { reject(); }

void TfrmCopyMove::CopyOrMoveFiles(std::string_view mode) {
    // Any mode other than "C", not only "M", moves.
    const bool copy = mode == "C";
    const QString destination = Dir1->DestinationPath();
    // Cancelling here returns before any file is touched or any message is shown.
    if (!prompts_.Confirm(this, QStringLiteral("Confirm"),
                          (copy ? QStringLiteral("Copy") : QStringLiteral("Move")) +
                              QStringLiteral(" selected files to\n") + destination + QStringLiteral("?"))) {
        return;
    }
    const QString verb = copy ? QStringLiteral("copy") : QStringLiteral("move");
    const QString done = copy ? QStringLiteral("copied") : QStringLiteral("moved");
    // Converted once to the file system's encoding; each file's destination starts from these
    // bytes.
    const std::string base = QFile::encodeName(destination).toStdString();
    int count = 0;
    {
        TWaitCursor wait;
        for (const std::string& file : CheckedFiles()) {
            // Example: a selected "/Out" gives "/Out/"; with recreation on, "/Data/Sub/a.txt" then
            // goes to "/Out/Data/Sub/".
            std::string dest = AddBackslash(base);
            // With no folder selected the base is empty, so every checked file is reported as
            // failed and none is touched.
            bool ok = !dest.empty();
            if (ok && chkCreateDirs->isChecked()) {
                const std::optional<std::string> folder = RecreatedFolder(dest, file);
                ok = folder.has_value();
                if (ok) {
                    dest = *folder;
                    // A folder that cannot be made shows up as the failure of
                    // the copy or move that follows.
                    std::error_code ec;
                    // The error code keeps a failure from throwing; it is not read afterwards.
                    std::filesystem::create_directories(std::filesystem::path(dest), ec);
                }
            }
            // One call per file, so each failure names its own file and the count counts single
            // files.
            ok = ok &&
                 app::fileops::ShellFileOperation({file}, {dest}, copy ? app::fileops::FO_COPY : app::fileops::FO_MOVE,
                                                  app::fileops::FOF_SILENT | app::fileops::FOF_NOCONFIRMATION);
            if (ok) {
                ++count;
                StatusBar1->showMessage(QStringLiteral(" Files %1: %2").arg(done).arg(count));
                // The loop does not return to the event loop, so the bar is repainted at once to
                // show progress.
                StatusBar1->repaint();
            } else {
                prompts_.Message(this, MsgIcon::Error, QStringLiteral("Error"),
                                 QStringLiteral("Unable to %1 file %2").arg(verb, PathString(file)));
            }
        }
        // Cleared inside the block, before TWaitCursor's scope ends and the summary appears.
        StatusBar1->clearMessage();
    }
    // The total counts only successes: five checked files with one failure report "Finished
    // copying 4 files".
    prompts_.Message(this, MsgIcon::Information, QStringLiteral("Information"),
                     QStringLiteral("Finished %1 %2 files")
                         .arg(copy ? QStringLiteral("copying") : QStringLiteral("moving"))
                         .arg(count));
}

}  // namespace lorvane
