// What the archive components show the user themselves: a plain message box
// with the application's title. The application implements it; without one
// nothing is shown.
#pragma once

#include <string>

namespace lorvane::archives {

class TArchiveNotifier {
public:
    virtual ~TArchiveNotifier() = default;
    virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace lorvane::archives
