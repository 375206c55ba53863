// What to do when the help cannot be shown, with a way to the maker's update.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace lorvane {

class TDesktop;
class TPrompts;

// The maker's page with the update of the help viewer.
inline constexpr const char* kHelpFixPage = "https://www.dunmarsh.com/lorvane/helpfix.html";

class TfrmHelpProblem : public QDialog {
    Q_OBJECT
public:
    TfrmHelpProblem(QWidget* parent, TPrompts& prompts, TDesktop& desktop);

    // Handlers, public for the tests.
    void cmdGetFixClick();
    void cmdCloseClick();

    QLabel* lblText = nullptr;
    QPushButton* cmdGetFix = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    TPrompts& prompts_;
    TDesktop& desktop_;
};

}  // namespace lorvane
