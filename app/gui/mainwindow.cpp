#include "app/gui/mainwindow.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTreeView>
#include <QWindow>

#include "app/adapters/standardservices.h"
#include "app/gui/dateedit.h"
#include "app/gui/filelistmodel.h"
#include "app/gui/foldertree.h"
#include "app/gui/guardhandler.h"
#include "app/gui/guards.h"
#include "app/gui/hints.h"
#include "app/gui/matchlistmodel.h"
#include "app/gui/preferences.h"
#include "app/gui/richtextdelegate.h"
#include "app/gui/startupnotice.h"
#include "app/search/filedate.h"
#include "app/search/matchlist.h"
#include "app/search/searchengine.h"
#include "platform/files/runfolder.h"
#include "platform/locale/locale.h"
#include "platform/settings/settingsstore.h"

namespace lorvane {

TfrmMain::TfrmMain(TServices services, QStringList args, QWidget* parent, std::string programFolder)
    : QMainWindow(parent),
      services_(std::move(services)),
      args_(std::move(args)),
      programFolder_(std::move(programFolder)) {
    if (programFolder_.empty()) programFolder_ = QCoreApplication::applicationDirPath().toStdString();
    if (programFolder_.back() != '/') programFolder_ += '/';
    setWindowTitle(QStringLiteral("Lorvane"));
    // The window's own font; a missing family falls back to the desktop's sans serif.
    QFont windowFont(QStringLiteral("MS Sans Serif"), 8);
    windowFont.setStyleHint(QFont::SansSerif);
    setFont(windowFont);
    BuildControls();
    BuildMenus();
    ConnectHandlers();
    resize(963, 705);
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        move(s->availableGeometry().center() - rect().center());
    }
    FormCreate();
}

TfrmMain::~TfrmMain() = default;

app::search::TPcreRegEx& TfrmMain::PcreRegEx1() { return engine_->PcreRegEx1(); }

const std::string& TfrmMain::RawSearchText() const { return engine_->RawSearchText(); }

bool TfrmMain::SearchRunning() const { return engine_ && engine_->Searching(); }

platform::SettingsStore& TfrmMain::Store() {
    if (!store_) store_ = std::make_unique<platform::SettingsStore>(platform::SettingsStore::DefaultPath());
    return *store_;
}

void TfrmMain::Error(const QString& text) {
    services_.prompts->Message(this, MsgIcon::Error, QStringLiteral("Error"), text);
}

void TfrmMain::InstallHooks(TWindowHooks hooks) {
    hooks_ = std::move(hooks);
    UpdateHookedCommands();
}

void TfrmMain::UpdateHookedCommands() {
    RetrieveSearch1->setEnabled(static_cast<bool>(hooks_.retrieveSearch));
    SaveSearch1->setEnabled(static_cast<bool>(hooks_.saveSearch));
    HowtoFixProblemAccessingHelp1->setEnabled(static_cast<bool>(hooks_.helpProblem));
    About1->setEnabled(static_cast<bool>(hooks_.about));
    cmdRegexp->setEnabled(static_cast<bool>(hooks_.insertRegexp));
    View1->setEnabled(static_cast<bool>(hooks_.showViewer));
}

void TfrmMain::SetResultCommandsEnabled(bool on) {
    cmdPrint->setEnabled(on && static_cast<bool>(hooks_.print));
    cmdReplace->setEnabled(on && static_cast<bool>(hooks_.replace));
    cmdCopyMove->setEnabled(on && static_cast<bool>(hooks_.copyMove));
}

void TfrmMain::FormCreate() {
    // The folder named on the command line, or the folder of the file named
    // there; a relative name is taken from the current folder.
    if (args_.isEmpty() || args_.constFirst().isEmpty()) {
        Dir1->SelectPath(QStringLiteral("/"));
    } else {
        const QFileInfo fi(QDir::current(), args_.constFirst());
        const QString abs = fi.absoluteFilePath();
        const QString folder = fi.isDir() ? abs : abs.left(abs.lastIndexOf(QLatin1Char('/')) + 1);
        // A folder that is not there is kept by name, so that Search refuses
        // it instead of searching whatever node the tree would fall back on.
        if (!Dir1->SelectPath(folder)) Dir1->HoldPath(folder);
    }
    SortDirection = 1;
    ControlChars = app::search::ControlChars();
    // What killed runs left would take the room this run's archives need.
    // It is looked into now and removed between the window's events, so that
    // a folder of many files does not keep the window from showing. A run that
    // ended while it wrote over a user's file left its original: the user
    // hears where it is before anything goes. A box that the program's end
    // closed leaves its note for the next start to tell again.
    sweep_ = std::make_unique<platform::RunFolderSweep>();
    const std::vector<std::string>& messages = sweep_->Messages();
    for (size_t i = 0; i < messages.size(); ++i) {
        if (services_.prompts->Message(this, MsgIcon::Warning, QStringLiteral("Lorvane"),
                                       QString::fromStdString(messages[i]))) {
            sweep_->Told(i);
        }
    }
    runFolder_ = std::make_unique<platform::RunFolder>();
    TempFolder = runFolder_->path();
    engine_ =
        std::make_unique<app::search::SearchEngine>(*runFolder_, programFolder_, app::adapters::StandardServices());
    engine_->SetPendingSweep(sweep_.get());
    QueueSweepStep();
    RunStartupNotice(this, *services_.prompts, Store());
}

void TfrmMain::QueueSweepStep() {
    if (sweep_->Done()) return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            sweep_->Step();
            QueueSweepStep();
        },
        Qt::QueuedConnection);
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!shown_) {
        shown_ = true;
        GuardHandler(this, *services_.prompts, [this] { FormShow(); });
    }
}

bool TfrmMain::WantsCompactLayout(QSize screen) { return screen.width() == 800 || screen.height() == 600; }

void TfrmMain::ApplyCompactLayout() {
    compact_ = true;
    resize(800, 575);
    // The frame goes to the top left corner, so that the title bar is on the
    // screen. When the window is first shown the window manager has not
    // framed it yet, so move() alone would put the client area there; the
    // native window is told that the position is its frame's.
    move(0, 0);
    if (QWindow* native = windowHandle()) native->setFramePosition(QPoint(0, 0));
    lstLines1->setColumnWidth(0, 45);
    lstLines1->setColumnWidth(1, 710);
    const int widths[] = {208, 232, 66, 50, 70, 140};
    for (int c = 0; c < 6; ++c) lstFiles1->setColumnWidth(c, widths[c]);
    const int listHeight = 290;
    LMDSplitterPanel1->setSizes({listHeight * 212 / 427, listHeight - listHeight * 212 / 427});
}

void TfrmMain::FormShow() {
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    if (screen != nullptr && WantsCompactLayout(screen->size())) ApplyCompactLayout();
    SetHintHidePause(4000);
    DateTimeFormat = app::search::DeriveDateTimeFormat();
    engine_->SetDateTimeFormat(DateTimeFormat);
    const DateOrder order = DateOrderOf(DateTimeFormat);
    txtFromDate->SetOrder(order, platform::Locale().dateSeparator);
    txtToDate->SetOrder(order, platform::Locale().dateSeparator);
    LoadSettings(true);
}

void TfrmMain::LoadSettings(bool applyStartupFolder) {
    Settings = ReadSettings(Store());
    if (applyStartupFolder && args_.isEmpty()) {
        if (!Settings.StartupDir.empty()) {
            if (!Dir1->SelectPath(QString::fromStdString(Settings.StartupDir))) {
                services_.prompts->Message(this, MsgIcon::Warning, QStringLiteral("Warning"),
                                           QStringLiteral("Default startup directory is invalid - \nstarting in root "
                                                          "directory\n\nPlease correct this in File/Preferences"));
                Dir1->SelectPath(QStringLiteral("/"));
            }
        } else {
            Dir1->SelectPath(QStringLiteral("/"));
        }
        if (Dir1->SelectedPath() == QStringLiteral("/")) Dir1->ScrollToFirst();
    }
    SetHintsEnabled(Settings.ShowHint);
    ApplyListFonts();
}

void TfrmMain::ApplyListFonts() {
    QFont f(QString::fromStdString(Settings.MatchFontName));
    if (Settings.MatchFontSize > 0) f.setPointSize(Settings.MatchFontSize);
    lstFiles1->setFont(f);
    lstLines1->setFont(f);
    matchDelegate_->SetRowHeight(2 * Settings.MatchFontSize + 1);
    // Row heights are cached by the view.
    lstLines1->doItemsLayout();
}

bool TfrmMain::WriteAndReloadSettings() {
    WriteSettings(Store(), Settings);
    if (!Store().Flush()) {
        services_.prompts->Message(
            this, MsgIcon::Error, QStringLiteral("Lorvane"),
            QStringLiteral("The settings could not be written to ") + QString::fromStdString(Store().path()));
        return false;
    }
    LoadSettings(false);
    return true;
}

void TfrmMain::Preferences1Click() {
    TfrmPreferences dlg(this, Settings, *services_.prompts, [this] { return WriteAndReloadSettings(); });
    dlg.exec();
}

void TfrmMain::Refresh1Click() { Dir1->Refresh(); }

void TfrmMain::Contents1Click() {
    const QString help = QString::fromStdString(programFolder_) + QStringLiteral("DUNMARSH.CHM");
    if (QFileInfo::exists(help)) services_.desktop->OpenWithAssociated(help);
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (SearchRunning()) {
        // The search unwinds first; the window closes when it has ended.
        engine_->Stop();
        closePending_ = true;
        event->ignore();
        return;
    }
    GuardHandler(this, *services_.prompts, [this] { FormClose(); });
    QMainWindow::closeEvent(event);
}

void TfrmMain::FormClose() {
    if (engine_) engine_->DeleteExtractFolders();
}

}  // namespace lorvane
