/*
 * Runs the preferences dialog: the constructor builds a General page and a Fonts page, wires each
 * button through Guarded and watches the editor and start-up folder boxes for focus leaving them.
 * On first show FormShow copies the shared TSettings into the controls. Font, colour and start-up
 * folder choices are written into the settings as soon as they are made, so Cancel does not undo
 * them. The spin boxes, hint check box and editor text reach the settings only in cmdOKClick,
 * which then calls the confirm callback and closes only if it succeeds.
 */
#include "app/gui/preferences.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/gui/colorref.h"
#include "app/gui/focusleave.h"
#include "app/gui/guardhandler.h"
#include "app/gui/hints.h"
#include "app/gui/services.h"

namespace lorvane {

// Returns an empty string when the command's first word can be run, otherwise a message. For
// example, "gedit --new-window" splits into two words and passes if gedit is found on PATH; an
// empty or blank command also returns empty.
QString EditorProblem(const QString& command) {
    const QStringList words = QProcess::splitCommand(command);
    if (words.isEmpty()) return {};
    const QString program = words.constFirst();
    const QFileInfo fi(program);
    // A bare name is first looked up on PATH; a name with a slash, or one not on PATH, falls
    // through to a file check relative to the current directory.
    if (!program.contains(QLatin1Char('/')) && !QStandardPaths::findExecutable(program).isEmpty()) return {};
    if (fi.exists()) {
        if (fi.isFile() && fi.isExecutable()) return {};
        return QStringLiteral("The specified file is not an executable program file");
    }
    return QStringLiteral("The specified editor was not found");
}

// For example, 14 becomes 12, 6 becomes 8 and 10 stays 10.
int ClampFontSize(int points) { return std::clamp(points, 8, 12); }

// The pages must be built before the connects and event filters below, since those use the buttons
// and line edits the builders create.
TfrmPreferences::TfrmPreferences(QWidget* parent, TSettings& settings, TPrompts& prompts, std::function<bool()> confirm)
    : QDialog(parent), settings_(settings), prompts_(prompts), confirm_(std::move(confirm)) {
    setWindowTitle(QStringLiteral("Preferences"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    // The dialog is not deleted on close, so the caller keeps owning it after exec returns.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto* root = new QVBoxLayout(this);
    tabs = new QTabWidget(this);
    tabs->setStyleSheet(QStringLiteral("QTabBar::tab { min-width: 100px; }"));
    auto* general = new QWidget;
    auto* fonts = new QWidget;
    BuildGeneralPage(general);
    BuildFontsPage(fonts);
    tabs->addTab(general, QStringLiteral("General"));
    tabs->addTab(fonts, QStringLiteral("Fonts"));
    root->addWidget(tabs);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdOK->setDefault(true);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    root->addLayout(buttons);
    // The window takes its layout's size and cannot be resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, Guarded(this, prompts_, &TfrmPreferences::cmdOKClick));
    connect(cmdCancel, &QPushButton::clicked, this, Guarded(this, prompts_, &TfrmPreferences::cmdCancelClick));
    connect(cmdMatchFont, &QPushButton::clicked, this, Guarded(this, prompts_, &TfrmPreferences::cmdMatchFontClick));
    connect(cmdViewerFont, &QPushButton::clicked, this, Guarded(this, prompts_, &TfrmPreferences::cmdViewerFontClick));
    connect(cmdTextColor, &QPushButton::clicked, this, Guarded(this, prompts_, &TfrmPreferences::cmdTextColorClick));
    connect(cmdHighColor, &QPushButton::clicked, this, Guarded(this, prompts_, &TfrmPreferences::cmdHighColorClick));
    connect(cmdEditorBrowse, &QPushButton::clicked, this, Guarded(this, prompts_, &TfrmPreferences::BrowseEditor));
    connect(cmdStartupDirBrowse, &QPushButton::clicked, this,
            Guarded(this, prompts_, &TfrmPreferences::BrowseStartupDir));
    // Focus leaving either box is handled in eventFilter, which runs the matching Exit handler.
    txtEditor->installEventFilter(this);
    txtStartupDir->installEventFilter(this);
}

void TfrmPreferences::BuildGeneralPage(QWidget* page) {
    auto* grid = new QGridLayout(page);
    int row = 0;

    txtMaxMatchLen = new QSpinBox(page);
    txtMaxMatchLen->setRange(1, 2000);
    auto* lblLen = new QLabel(QStringLiteral("&Maximum length of matched text"), page);
    lblLen->setBuddy(txtMaxMatchLen);
    grid->addWidget(lblLen, row, 0);
    grid->addWidget(txtMaxMatchLen, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("(50 - 2000)"), page), row, 2);
    ++row;

    txtMaxMatches = new QSpinBox(page);
    txtMaxMatches->setRange(1, 5000);
    auto* lblMax = new QLabel(QStringLiteral("Ma&ximum  matches displayed per file"), page);
    lblMax->setBuddy(txtMaxMatches);
    grid->addWidget(lblMax, row, 0);
    grid->addWidget(txtMaxMatches, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("(1 - 5000)"), page), row, 2);
    ++row;

    chkShowHint = new QCheckBox(QStringLiteral("&Show tool tip hints"), page);
    grid->addWidget(chkShowHint, row, 0, 1, 3);
    ++row;

    auto* lblEditor = new QLabel(QStringLiteral("Default file &editor"), page);
    txtEditor = new QLineEdit(page);
    lblEditor->setBuddy(txtEditor);
    cmdEditorBrowse = new QPushButton(QStringLiteral("..."), page);
    cmdEditorBrowse->setFixedWidth(28);
    grid->addWidget(lblEditor, row++, 0, 1, 3);
    auto* editorRow = new QHBoxLayout;
    editorRow->addWidget(txtEditor);
    editorRow->addWidget(cmdEditorBrowse);
    grid->addLayout(editorRow, row++, 0, 1, 3);

    auto* lblStart = new QLabel(QStringLiteral("Default &startup directory"), page);
    txtStartupDir = new QLineEdit(page);
    lblStart->setBuddy(txtStartupDir);
    cmdStartupDirBrowse = new QPushButton(QStringLiteral("..."), page);
    cmdStartupDirBrowse->setFixedWidth(28);
    grid->addWidget(lblStart, row++, 0, 1, 3);
    auto* startRow = new QHBoxLayout;
    startRow->addWidget(txtStartupDir);
    startRow->addWidget(cmdStartupDirBrowse);
    grid->addLayout(startRow, row++, 0, 1, 3);

    auto* colors = new QGroupBox(QStringLiteral("File viewer colors"), page);
    auto* colorRow = new QHBoxLayout(colors);
    auto* colorButtons = new QVBoxLayout;
    cmdTextColor = new QPushButton(QStringLiteral("&Text"), colors);
    cmdHighColor = new QPushButton(QStringLiteral("&Highlight"), colors);
    colorButtons->addWidget(cmdTextColor);
    colorButtons->addWidget(cmdHighColor);
    colorRow->addLayout(colorButtons);
    edtSample = new QTextEdit(colors);
    edtSample->setEnabled(false);
    edtSample->setFixedHeight(48);
    edtSample->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    colorRow->addWidget(edtSample);
    grid->addWidget(colors, row++, 0, 1, 3);
    grid->setRowStretch(row, 1);
}

void TfrmPreferences::BuildFontsPage(QWidget* page) {
    auto* box = new QVBoxLayout(page);

    auto* matchGroup = new QGroupBox(QStringLiteral("File listing and match window displays "), page);
    auto* matchLayout = new QGridLayout(matchGroup);
    lblMatchFont = new QLabel(matchGroup);
    cmdMatchFont = new QPushButton(QStringLiteral("Change"), matchGroup);
    matchLayout->addWidget(lblMatchFont, 0, 0);
    matchLayout->addWidget(cmdMatchFont, 0, 1);
    matchLayout->addWidget(
        new QLabel(
            QStringLiteral("After changing this setting, you may need to\nrestart the program for it to take effect."),
            matchGroup),
        1, 0, 1, 2);
    matchLayout->setColumnStretch(0, 1);
    box->addWidget(matchGroup);

    auto* viewerGroup = new QGroupBox(QStringLiteral("File Viewer"), page);
    auto* viewerLayout = new QGridLayout(viewerGroup);
    lblViewerFont = new QLabel(viewerGroup);
    cmdViewerFont = new QPushButton(QStringLiteral("Change"), viewerGroup);
    viewerLayout->addWidget(lblViewerFont, 0, 0);
    viewerLayout->addWidget(cmdViewerFont, 0, 1);
    viewerLayout->setColumnStretch(0, 1);
    box->addWidget(viewerGroup);
    box->addStretch();
}

// FormShow runs on the first show only, so a later show keeps whatever the controls hold rather
// than reloading the settings.
void TfrmPreferences::showEvent(QShowEvent* event) {
    if (!shown_) {
        shown_ = true;
        FormShow();
    }
    QDialog::showEvent(event);
}

// Acts only on FocusOut from the two line edits when LeftForAnotherControl agrees; the event is
// always passed on to the base filter, never consumed.
bool TfrmPreferences::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && (watched == txtEditor || watched == txtStartupDir) &&
        LeftForAnotherControl(static_cast<QWidget*>(watched), *static_cast<QFocusEvent*>(event))) {
        if (watched == txtEditor) GuardHandler(this, prompts_, [this] { txtEditorExit(); });
        if (watched == txtStartupDir) GuardHandler(this, prompts_, [this] { txtStartupDirExit(); });
    }
    return QDialog::eventFilter(watched, event);
}

// A chosen file is checked at once through txtEditorExit, just as leaving the box would check it;
// a cancelled choice changes nothing.
void TfrmPreferences::BrowseEditor() {
    if (auto f = prompts_.ChooseFile(this, QStringLiteral("Choose an Editor"), txtEditor->text())) {
        txtEditor->setText(*f);
        txtEditorExit();
    }
}

// A chosen folder is written into the settings at once through txtStartupDirExit.
void TfrmPreferences::BrowseStartupDir() {
    if (auto d = prompts_.ChooseFolder(this, txtStartupDir->text())) {
        txtStartupDir->setText(*d);
        txtStartupDirExit();
    }
}

// A size of 0 or less keeps the family's default point size for the label's font, but the text
// still shows the stored number, for example "Sans, 0 points".
void TfrmPreferences::ShowFont(QLabel* label, const std::string& name, int32_t size) {
    const QString family = QString::fromStdString(name);
    label->setText(family + QStringLiteral(", ") + QString::number(size) + QStringLiteral(" points"));
    QFont f(family);
    if (size > 0) f.setPointSize(size);
    label->setFont(f);
}

// The hint box is set from HintsEnabled(), not from settings_.ShowHint.
void TfrmPreferences::FormShow() {
    txtMaxMatchLen->setValue(settings_.MaxMatchLen);
    txtMaxMatches->setValue(settings_.MaxMatches);
    chkShowHint->setChecked(HintsEnabled());
    txtEditor->setText(QString::fromStdString(settings_.Editor));
    txtStartupDir->setText(QString::fromStdString(settings_.StartupDir));
    ShowFont(lblMatchFont, settings_.MatchFontName, settings_.MatchFontSize);
    ShowFont(lblViewerFont, settings_.ViewerFontName, settings_.ViewerFontSize);
    ShowColorSample();
}

// The chosen font is written straight into the referenced settings fields; the label is redrawn
// even when the dialog is cancelled.
void TfrmPreferences::ChooseFont(std::string& name, int32_t& size, QLabel* label) {
    QFont initial(QString::fromStdString(name));
    if (size > 0) initial.setPointSize(size);
    if (const auto chosen = prompts_.ChooseFont(this, initial)) {
        name = chosen->family().toStdString();
        // pointSize() is not positive for a font sized in pixels, so the old size is kept. For
        // example, a 16-point choice stores 12, and a pixel-sized choice with an old size of 10
        // stores 10.
        size = ClampFontSize(chosen->pointSize() > 0 ? chosen->pointSize() : size);
    }
    ShowFont(label, name, size);
}

void TfrmPreferences::cmdMatchFontClick() {
    ChooseFont(settings_.MatchFontName, settings_.MatchFontSize, lblMatchFont);
}

void TfrmPreferences::cmdViewerFontClick() {
    ChooseFont(settings_.ViewerFontName, settings_.ViewerFontSize, lblViewerFont);
}

// The colour goes into the settings at once; the sample is redrawn whether or not a colour was
// chosen.
void TfrmPreferences::ChooseColor(int32_t& color) {
    if (const auto chosen = prompts_.ChooseColor(this, ColorFromRef(color))) color = ColorToRef(*chosen);
    ShowColorSample();
}

void TfrmPreferences::cmdTextColorClick() { ChooseColor(settings_.ViewerTextColor); }

void TfrmPreferences::cmdHighColorClick() { ChooseColor(settings_.ViewerHighColor); }

void TfrmPreferences::ShowColorSample() {
    edtSample->setPlainText(QStringLiteral("Current Text Color\nCurrent Highlight Color"));
    QTextCursor c(edtSample->document());
    c.select(QTextCursor::Document);
    QTextCharFormat all;
    all.setForeground(ColorFromRef(settings_.ViewerTextColor));
    c.mergeCharFormat(all);
    // The first line "Current Text Color" is 18 characters plus its line break, so the second line
    // starts at position 19 and "Current Highlight Color" spans 23 characters.
    c.setPosition(19);
    c.setPosition(19 + 23, QTextCursor::KeepAnchor);
    QTextCharFormat high;
    high.setForeground(ColorFromRef(settings_.ViewerHighColor));
    c.mergeCharFormat(high);
    c.clearSelection();
}

// An empty box is refilled with kDefaultEditor; otherwise the command is only checked, and a
// warning leaves the text as typed.
void TfrmPreferences::txtEditorExit() {
    QString unquoted = txtEditor->text();
    unquoted.remove(QLatin1Char('"'));
    // Quotes are ignored only for the emptiness test, so a box holding "" or "  " counts as empty.
    if (unquoted.trimmed().isEmpty()) {
        txtEditor->setText(QString::fromUtf8(kDefaultEditor));
        return;
    }
    // The quoted text is passed whole, since QProcess::splitCommand uses the quotes to group a
    // path that contains spaces.
    const QString problem = EditorProblem(txtEditor->text());
    if (!problem.isEmpty()) prompts_.Message(this, MsgIcon::Warning, QStringLiteral("Error"), problem);
}

// Writes the box straight into the settings, with no check on whether the folder exists.
void TfrmPreferences::txtStartupDirExit() { settings_.StartupDir = txtStartupDir->text().toStdString(); }

// The hint setting takes effect and the settings change before confirm_ runs, so they stay changed
// even if the dialog stays open.
void TfrmPreferences::cmdOKClick() {
    settings_.MaxMatchLen = txtMaxMatchLen->value();
    settings_.MaxMatches = txtMaxMatches->value();
    settings_.ShowHint = chkShowHint->isChecked();
    SetHintsEnabled(settings_.ShowHint);
    settings_.Editor = txtEditor->text().toStdString();
    // The start-up folder box is read again in case it still has the focus.
    txtStartupDirExit();
    // With no callback the dialog accepts at once; a false result keeps it open.
    if (confirm_ && !confirm_()) return;
    accept();
}

// Only the values kept for OK are dropped; fonts, colours and the start-up folder already written
// stay.
void TfrmPreferences::cmdCancelClick() { reject(); }

}  // namespace lorvane
