// Start-up services shared by the program and the GUI tests.
#pragma once

namespace lorvane {

// Fills the platform's locale service from the desktop's locale.
void InstallSystemLocale();

}  // namespace lorvane
