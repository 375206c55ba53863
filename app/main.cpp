#include <QApplication>

#include "application.h"
#include "mainwindow.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lorvane"));
    lorvane::InstallSystemLocale();
    TfrmMain frmMain;
    frmMain.show();
    return QApplication::exec();
}
