/*
 * A modal dialog that prints, previews or exports the main window's file list, the matches of the
 * selected file, or the matches of all files. It owns two in-memory tables, each bound to its own
 * report template. Showing the dialog opens the tables. Each run empties them and the main
 * window's print feed, refills them from the main window's rows and match records, then prepares
 * one report and hands it to the injected dialogs. Closing, through done or the destructor, closes
 * and empties the tables once, guarded by closed_; only done also drops the main window's print
 * feed.
 */
#include "views/print/frmprint.h"

#include <QButtonGroup>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "app/gui/filelistmodel.h"
#include "app/gui/guardhandler.h"
#include "app/gui/guards.h"
#include "app/gui/mainwindow.h"
#include "platform/text/cp1252.h"

namespace lorvane {
namespace {

std::vector<platform::report::TFieldDef> FilesFields() {
    using platform::report::TFieldKind;
    // Every field is a string, so the size, date and match count go in as the file list displays
    // them.
    return {{"FileName", 250, TFieldKind::String}, {"Directory", 250, TFieldKind::String},
            {"FileDate", 20, TFieldKind::String},  {"NumMatches", 6, TFieldKind::String},
            {"FileType", 1, TFieldKind::String},   {"FileSize", 15, TFieldKind::String}};
}

std::vector<platform::report::TFieldDef> MatchesFields() {
    using platform::report::TFieldKind;
    // LineNumber holds ten-digit line numbers and cell references up to
    // "S10000-XFD1048576", whole.
    return {{"FileName", 300, TFieldKind::String},
            {"MatchText", 1000, TFieldKind::RichText},
            {"LineNumber", 17, TFieldKind::String}};
}

}  // namespace

// Each report is built on its own table: the file list template on tblFiles and the matches
// template on tblMatches.
TfrmPrint::TfrmPrint(TfrmMain& main, std::shared_ptr<TPrintDialogs> dialogs, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      tblFiles("tblFiles", FilesFields()),
      tblMatches("tblMatches", MatchesFields()),
      frxFiles(platform::report::TTemplate::FileList, tblFiles),
      frxMatches(platform::report::TTemplate::Matches, tblMatches),
      main_(main),
      dialogs_(std::move(dialogs)) {
    setWindowTitle(QStringLiteral("Print/Export"));
    setModal(true);

    optPrint = new QGroupBox(QStringLiteral(" Include: "), this);
    optFileList = new QRadioButton(QStringLiteral("File list only"), optPrint);
    optSelectedMatches = new QRadioButton(QStringLiteral("Matches for currently selected file"), optPrint);
    optAllMatches = new QRadioButton(QStringLiteral("Matches for all files"), optPrint);
    group_ = new QButtonGroup(this);
    auto* options = new QVBoxLayout(optPrint);
    // The ids 0, 1 and 2 follow this order and become Option(): 0 is the file list, 1 the selected
    // file's matches, 2 all matches.
    int id = 0;
    for (QRadioButton* b : {optFileList, optSelectedMatches, optAllMatches}) {
        group_->addButton(b, id++);
        options->addWidget(b);
    }
    optFileList->setChecked(true);

    cmdPrint = new QPushButton(QStringLiteral("&Print"), this);
    cmdPreview = new QPushButton(QStringLiteral("Pre&view"), this);
    cmdFile = new QPushButton(QStringLiteral("&Export to File"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    // With auto-default off, no button becomes the default on focus, so Enter starts no run.
    for (QPushButton* b : {cmdPrint, cmdPreview, cmdFile, cmdCancel}) b->setAutoDefault(false);

    auto* buttons = new QVBoxLayout;
    for (QPushButton* b : {cmdPrint, cmdPreview, cmdFile, cmdCancel}) buttons->addWidget(b);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(optPrint, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Print, Preview and Export run through Guarded with the main window's prompts; Cancel is
    // connected directly.
    connect(cmdPrint, &QPushButton::clicked, this, Guarded(this, *main_.Services().prompts, &TfrmPrint::cmdPrintClick));
    connect(cmdPreview, &QPushButton::clicked, this,
            Guarded(this, *main_.Services().prompts, &TfrmPrint::cmdPreviewClick));
    connect(cmdFile, &QPushButton::clicked, this, Guarded(this, *main_.Services().prompts, &TfrmPrint::cmdFileClick));
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancelClick(); });
    // Esc reaches QDialog::reject, and so done().
}

TfrmPrint::~TfrmPrint() {
    // The main window may be going already (it deletes its children last),
    // so only the window's own tables are closed here.
    if (!closed_) {
        // closed_ is set first so that tables already closed by done are not closed again.
        closed_ = true;
        CloseTables();
    }
}

void TfrmPrint::CloseTables() {
    tblFiles.Close();
    tblMatches.Close();
    tblFiles.Empty();
    tblMatches.Empty();
}

// RunReport clamps the chosen filter index to 1..6 and casts it to the export filter, so this
// order must stay in step with those values.
QStringList TfrmPrint::ExportFilters() {
    return {QStringLiteral("Text files (*.txt)"),  QStringLiteral("Rich text files (*.rtf)"),
            QStringLiteral("PDF files (*.pdf)"),   QStringLiteral("Comma-separated files (*.csv)"),
            QStringLiteral("Excel files (*.xls)"), QStringLiteral("HTML files (*.html)")};
}

// checkedId is -1 when no button is checked; max turns that into 0, the file list.
int TfrmPrint::Option() const { return std::max(0, group_->checkedId()); }

void TfrmPrint::showEvent(QShowEvent* event) {
    // Centred on the screen, not on the main window.
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
    // The tables are opened after the base class has handled the show.
    FormShow();
}

void TfrmPrint::FormShow() {
    tblFiles.Open();
    tblMatches.Open();
}

void TfrmPrint::FormClose() {
    // done and the destructor can both get here; the flag lets the cleanup run only once.
    if (closed_) return;
    closed_ = true;
    CloseTables();
    // What the feed left in the main window is no use once printed.
    main_.DropPrintFeed();
}

// OK, Cancel and Esc all end here, so the tables are closed before the dialog finishes.
void TfrmPrint::done(int result) {
    FormClose();
    QDialog::done(result);
}

// The action letters are read by RunReport: P prints, S shows the preview, E exports to a file.
void TfrmPrint::cmdPrintClick() { RunReport(Option(), "P"); }
void TfrmPrint::cmdPreviewClick() { RunReport(Option(), "S"); }
void TfrmPrint::cmdFileClick() { RunReport(Option(), "E"); }
void TfrmPrint::cmdCancelClick() { done(QDialog::Rejected); }

void TfrmPrint::FillFiles() {
    const TFileListModel& rows = main_.FileRows();
    // Each report field is paired with a model column; the value stored is that cell's display
    // text, so the report shows what the list shows.
    static const struct {
        const char* field;
        int column;
    } kColumns[] = {{"FileName", colFileName}, {"Directory", colDirectory}, {"NumMatches", colMatches},
                    {"FileType", colType},     {"FileSize", colSize},       {"FileDate", colDate}};
    for (int i = 0; i < rows.rowCount(); ++i) {
        // Each row is Append, then one SetField per column, then Post.
        tblFiles.Append();
        for (const auto& c : kColumns) {
            tblFiles.SetField(c.field, rows.data(rows.index(i, c.column), Qt::DisplayRole).toString());
        }
        tblFiles.Post();
    }
}

void TfrmPrint::TakePrintFeed(const std::vector<TPrintMatch>& records) {
    for (const TPrintMatch& m : records) {
        std::vector<platform::report::TRichRun> runs;
        // Each span becomes a rich run with the same offset and length plus its bold and yellow
        // flags.
        for (const TPrintSpan& s : m.Spans) {
            runs.push_back(
                platform::report::TRichRun{static_cast<int>(s.offset), static_cast<int>(s.length), s.bold, s.yellow});
        }
        tblMatches.Append();
        tblMatches.SetField("FileName", QString::fromStdString(m.FileName));
        // One code-page byte is one UTF-16 unit, so the spans keep their offsets.
        tblMatches.SetRichField("MatchText", QString::fromStdU16String(platform::AnsiToWide(m.MatchText)),
                                std::move(runs));
        tblMatches.SetField("LineNumber", AnsiText(m.LineNumber));
        tblMatches.Post();
    }
}

void TfrmPrint::FillMatches(int first, int last, bool skipUnreadable) {
    for (int i = first; i <= last; ++i) {
        std::vector<TPrintMatch> records;
        try {
            // Reading the records for row i may throw std::runtime_error.
            records = main_.PrintMatches(i);
        } catch (const std::runtime_error&) {
            // A file moved or deleted since the search gives no records;
            // it must not cost the report of all the others.
            if (!skipUnreadable) throw;
            // For a single selected file the error is rethrown instead, so it stops the run.
            continue;
        }
        TakePrintFeed(records);
    }
}

void TfrmPrint::RunReport(int option, const std::string& action) {
    const app::search::TResultRow* selected = main_.SelectedRow();
    // The selected-file option needs a selected row; the other two options do not.
    if (option == 1 && selected == nullptr) {
        main_.Services().prompts->Message(this, MsgIcon::Error, QStringLiteral("Error"),
                                          QStringLiteral("No file is currently selected"));
        return;
    }

    // The folder tree's path ends in its separator already, the root too;
    // the file masks follow it directly.
    const app::search::SearchRequest inputs = main_.SearchInputs();
    QString folder = QString::fromStdString(inputs.folder);
    if (!folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    const QString heading = QStringLiteral("Search for: \"") + QString::fromStdString(main_.RawSearchText()) +
                            QStringLiteral("\" in ") + folder + QString::fromStdString(inputs.fileSpec);
    frxMatches.SetVariable("Heading", platform::report::QuotedStr(heading));
    // The file list report gets the same Heading as the matches report.
    frxFiles.CopyVariables(frxMatches);

    // A run that failed (an export to a folder that does not exist) leaves
    // the window open with its rows; the next run starts from nothing again.
    tblFiles.Empty();
    tblMatches.Empty();
    main_.DropPrintFeed();
    if (option == 0) {
        FillFiles();
    } else {
        tblMatches.Open();
        const std::vector<app::search::TResultRow>& rows = main_.FileRows().Rows();
        main_.TakeFilesForPrint();
        const int count = static_cast<int>(rows.size());
        if (option == 1) {
            // The index comes from pointer arithmetic, so selected must point into this same rows
            // vector; the third row gives 2.
            const int index = static_cast<int>(selected - rows.data());
            FillMatches(index, index, false);
        } else {
            // With no rows the range is 0 to -1 and no file is read.
            FillMatches(0, count - 1, true);
        }
    }

    // Option 0 prints the file list report; options 1 and 2 print the matches report.
    platform::report::TReport& report = option == 0 ? frxFiles : frxMatches;
    if (action == "S") {
        report.PrepareReport();
        dialogs_->Preview(this, report);
    } else if (action == "P") {
        report.PrepareReport();
        dialogs_->Print(this, report);
    } else if (action == "E") {
        const std::optional<TSaveChoice> choice =
            dialogs_->SaveFile(this, QStringLiteral("Print to File"), ExportFilters(), QStringLiteral("txt"));
        if (choice) {
            {
                // The wait cursor covers only preparing and exporting; its scope ends before the
                // question is asked.
                TWaitCursor wait;
                report.PrepareReport();
                report.Export(static_cast<platform::report::TExportFilter>(std::clamp(choice->filterIndex, 1, 6)),
                              choice->fileName);
            }
            const QString question = QStringLiteral("Export to ") + choice->fileName +
                                     QStringLiteral(" is complete.\nDo you want to open the file?");
            // Only a yes opens the exported file in the desktop's associated application.
            if (main_.Services().prompts->Confirm(this, QStringLiteral("Confirm"), question)) {
                main_.Services().desktop->OpenWithAssociated(choice->fileName);
            }
        }
    }
    // A save dialog that was cancelled also ends here. An exception thrown above skips this line,
    // which is how a failed run keeps the window open.
    done(QDialog::Accepted);
}

// Uses the desktop's print, preview and save dialogs.
void cmdPrintClick(TfrmMain& w) { cmdPrintClick(w, DesktopPrintDialogs()); }

void cmdPrintClick(TfrmMain& w, std::shared_ptr<TPrintDialogs> dialogs) {
    // The form is parented to the main window and runs modally; its destructor closes the tables
    // if done did not.
    TfrmPrint form(w, std::move(dialogs), &w);
    form.exec();
}

}  // namespace lorvane
