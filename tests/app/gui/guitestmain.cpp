// The window tests need an application object before any widget exists; the
// offscreen platform stands in for a display: a 1280x1024 screen, and an
// 800x600 one to its right for boxes that must fit a small screen.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/gui/application.h"
#include "tests/support/testsupport.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + LORVANE_OFFSCREEN_CONFIG);
    }
    // Each test points this at its own folder; nothing may reach the user's.
    lorvane::testsupport::TempDir config;
    qputenv("LORVANE_CONFIG_DIR", QByteArray::fromStdString(config.path()));
    QApplication app(argc, argv);
    lorvane::SetUpApplication(app);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
