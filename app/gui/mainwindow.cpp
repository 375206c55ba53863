#include "mainwindow.h"

TfrmMain::TfrmMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Lorvane"));
    resize(800, 575);
}

TfrmMain::~TfrmMain() = default;
