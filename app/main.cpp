/*
 * Starts the Qt application, builds the main window from the desktop services and the user's
 * arguments, then runs the event loop, whose exit code goes through TEndOnSignal::Finish.
 */
#include <QApplication>
#include <QMessageBox>
#include <exception>

#include "app/gui/application.h"
#include "app/gui/endonsignal.h"
#include "app/gui/mainwindow.h"
#include "platform/files/filesizesignal.h"
#include "views/windows.h"

int main(int argc, char* argv[]) {
    lorvane::platform::IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    lorvane::SetUpApplication(app);
    lorvane::InstallSystemLocale();
    lorvane::TEndOnSignal endOnSignal;
    try {
        QStringList args = QApplication::arguments();
        // Drops the program path so the window receives only the user's arguments.
        args.removeFirst();
        lorvane::TfrmMain frmMain(lorvane::DesktopServices(), args);
        lorvane::InstallWindows(frmMain);
        endOnSignal.Attach(frmMain);
        frmMain.show();
        return endOnSignal.Finish(QApplication::exec());
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, QStringLiteral("Lorvane"), QString::fromUtf8(e.what()));
        return 1;
    }
}
