// Start-up services shared by the program and the GUI tests.
#pragma once

class QCoreApplication;
class QLocale;
class QString;

namespace lorvane {

// What the application object needs before any window, in the program and
// in the window tests alike: its name, the caption of plain message boxes,
// and the filter that keeps an Alt+letter out of the text fields.
void SetUpApplication(QCoreApplication& app);

// Fills the platform's locale service from the desktop's locale.
void InstallSystemLocale();
void InstallLocale(const QLocale& locale);

// The byte that groups thousands: the locale's group separator in
// Windows-1252, or a blank when it has no such byte or equals `decimal`.
char GroupSeparatorByte(const QString& group, char decimal);

}  // namespace lorvane
