#include "views/replace/replacewindow.h"

#include <sys/stat.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <set>
#include <string>
#include <utility>

#include "app/gui/filelistmodel.h"
#include "app/gui/guardhandler.h"
#include "app/gui/guards.h"
#include "app/gui/mainwindow.h"
#include "app/search/pcreregex.h"
#include "app/search/searchengine.h"
#include "platform/text/cp1252.h"
#include "views/replace/filereplace.h"
#include "views/replace/textfilerewrite.h"

namespace lorvane {

namespace {

// The entry's path as the file system has it (not every name is UTF-8).
constexpr int kPathRole = Qt::UserRole;

QPushButton* Button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    // Enter in the replacement text must not start a replacement that
    // cannot be undone.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLabel* Label(const QString& text, QWidget* parent, bool bold = false) {
    auto* l = new QLabel(text, parent);
    l->setTextFormat(Qt::PlainText);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

}  // namespace

TfrmReplace::TfrmReplace(TfrmMain& main) : QDialog(&main), main_(main) {
    setWindowTitle(QStringLiteral("Replace"));
    // A fixed frame with the system menu only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    BuildControls();
}

TfrmReplace::~TfrmReplace() = default;

void TfrmReplace::BuildControls() {
    lblFiles = Label(QStringLiteral("Select files in which to replace"), this);
    lstFiles = new QListWidget(this);
    lstFiles->setMinimumSize(560, 220);
    lblFiles->setBuddy(lstFiles);

    lblSearch = Label(QStringLiteral("Search text:"), this);
    lblSearchText = Label(QString(), this, true);
    // A long search text is cut off rather than widening the fixed window.
    lblSearchText->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lblReplace = Label(QStringLiteral("Replace with:"), this);
    txtReplace = new QLineEdit(this);
    lblReplace->setBuddy(txtReplace);

    cmdSelectAll = Button(QStringLiteral("Select\n&All Files"), this);
    cmdUnselectAll = Button(QStringLiteral("&Unselect\nAll Files"), this);
    cmdReplace = Button(QStringLiteral("&Replace"), this);
    cmdClose = Button(QStringLiteral("Close"), this);

    lblWarning = Label(QStringLiteral("WARNING: Replacement cannot be undone, so it is higly recommended\n"
                                      "that you backup your files before doing a mass replacement."),
                       this, true);
    lblNote = Label(QStringLiteral("Replacement is only available in plain text files, not binary files such as "
                                   "word processing\ndocuments. It is not available in files extracted from "
                                   "ZIP/RAR/CAB archives."),
                    this);

    auto* selectButtons = new QVBoxLayout;
    selectButtons->addWidget(cmdSelectAll);
    selectButtons->addWidget(cmdUnselectAll);
    selectButtons->addStretch(1);
    auto* files = new QHBoxLayout;
    files->addWidget(lstFiles, 1);
    files->addLayout(selectButtons);

    auto* texts = new QGridLayout;
    texts->addWidget(lblSearch, 0, 0);
    texts->addWidget(lblSearchText, 0, 1);
    texts->addWidget(lblReplace, 1, 0);
    texts->addWidget(txtReplace, 1, 1);
    texts->setColumnStretch(1, 1);
    auto* commands = new QHBoxLayout;
    commands->addStretch(1);
    commands->addWidget(cmdReplace);
    commands->addWidget(cmdClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblFiles);
    layout->addLayout(files);
    layout->addLayout(texts);
    layout->addLayout(commands);
    layout->addWidget(lblWarning);
    layout->addWidget(lblNote);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    TPrompts& prompts = *main_.Services().prompts;
    connect(cmdSelectAll, &QPushButton::clicked, this, Guarded(this, prompts, &TfrmReplace::cmdSelectAllClick));
    connect(cmdUnselectAll, &QPushButton::clicked, this, Guarded(this, prompts, &TfrmReplace::cmdUnselectAllClick));
    connect(cmdReplace, &QPushButton::clicked, this, Guarded(this, prompts, &TfrmReplace::cmdReplaceClick));
    connect(cmdClose, &QPushButton::clicked, this, Guarded(this, prompts, &TfrmReplace::cmdCloseClick));
}

void TfrmReplace::AddFile(const std::string& path) {
    auto* item = new QListWidgetItem(PathText(path), lstFiles);
    item->setData(kPathRole, QByteArray::fromStdString(path));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
}

std::string TfrmReplace::FilePath(int i) const {
    return lstFiles->item(i)->data(kPathRole).toByteArray().toStdString();
}

std::vector<std::string> TfrmReplace::CheckedFiles() const {
    std::vector<std::string> paths;
    for (int i = 0; i < lstFiles->count(); ++i) {
        if (lstFiles->item(i)->checkState() == Qt::Checked) paths.push_back(FilePath(i));
    }
    return paths;
}

void TfrmReplace::SetAllChecked(bool checked) {
    for (int i = 0; i < lstFiles->count(); ++i) lstFiles->item(i)->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}

void TfrmReplace::cmdSelectAllClick() { SetAllChecked(true); }

void TfrmReplace::cmdUnselectAllClick() { SetAllChecked(false); }

void TfrmReplace::cmdCloseClick() { reject(); }

void TfrmReplace::cmdReplaceClick() {
    const std::u16string replacement = txtReplace->text().toStdU16String();
    // The files hold Windows-1252 bytes: a character without one would be
    // written as "?", which no later replace can undo.
    const std::u16string lost = platform::CharsWithoutAnsi(replacement);
    if (!lost.empty()) {
        main_.Services().prompts->Message(
            this, MsgIcon::Error, QStringLiteral("Error"),
            QStringLiteral("The replacement text contains characters that cannot be saved in the files: ") +
                QString::fromStdU16String(lost));
        return;
    }
    int64_t occurrences = 0;
    int64_t files = 0;
    try {
        const TWaitCursor wait;
        app::search::TPcreRegEx& re = main_.PcreRegEx1();
        re.SetReplacement(platform::WideToAnsi(replacement));
        // A failure ends the run here: the files before it stay rewritten,
        // the failing one is as it was, and no summary is shown.
        for (const std::string& path : CheckedFiles()) {
            occurrences += views::replace::ReplaceInFile(re, path, main_.Engine().TempFolder());
            ++files;
        }
    } catch (const views::replace::TFileError& e) {
        if (e.Notice() == nullptr) throw;
        // Where an original is kept is told by every start until the user
        // has closed this box: a box the program's end closed does not count.
        if (ReportError(this, *main_.Services().prompts, e)) e.Notice()->Told();
        return;
    }
    main_.Services().prompts->Message(
        this, MsgIcon::Information, QStringLiteral("Information"),
        QStringLiteral("Replaced %1 occurrences in %2 files").arg(occurrences).arg(files));
}

std::unique_ptr<TfrmReplace> NewReplaceWindow(TfrmMain& w) {
    auto form = std::make_unique<TfrmReplace>(w);
    // A file reached under two names (listed twice by two masks, or through
    // a symbolic link) would be replaced in twice, the second time in its
    // own result: each file is offered once, under the first of its names.
    std::set<std::string> offeredPaths;
    std::set<std::pair<dev_t, ino_t>> offeredFiles;
    for (const app::search::TResultRow& row : w.FileRows().Rows()) {
        if (row.FileType != "T" || !row.PdfTextPath.empty() || !row.MemberPath.empty()) continue;
        const std::string path = row.Directory + row.FileName;
        if (!offeredPaths.insert(path).second) continue;
        struct stat st {};
        // A file gone since the search is still offered; replacing then
        // reports it.
        if (::stat(path.c_str(), &st) == 0 && !offeredFiles.emplace(st.st_dev, st.st_ino).second) continue;
        form->AddFile(path);
    }
    form->lblSearchText->setText(QString::fromStdString(w.SearchInputs().searchText));
    return form;
}

void cmdReplaceClick(TfrmMain& w) {
    const std::unique_ptr<TfrmReplace> form = NewReplaceWindow(w);
    form->exec();
}

void InstallReplace(TfrmMain& w, TWindowHooks& hooks) {
    hooks.replace = [&w] { cmdReplaceClick(w); };
}

}  // namespace lorvane
