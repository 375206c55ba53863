// The about window: the product's name and version and the maker's links.
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace lorvane {

class TDesktop;
class TLinkLabel;

// Where the about window's links lead.
inline constexpr const char* kMakerWebPage = "https://www.dunmarsh.com/";
inline constexpr const char* kMakerEmail = "mailto:support@dunmarsh.com";

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    TfrmAbout(QWidget* parent, TDesktop& desktop);

    // Handlers, public for the tests.
    void lblWebPageClick();
    void lblEmailClick();

    QLabel* lblProduct = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblAuthor = nullptr;
    TLinkLabel* lblWebPage = nullptr;
    TLinkLabel* lblEmail = nullptr;
    QPushButton* cmdOK = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TDesktop& desktop_;
    bool placed_ = false;
};

}  // namespace lorvane
