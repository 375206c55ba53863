// The preferences window: the settings on two pages.
#pragma once

#include <QDialog>
#include <functional>

#include "app/gui/settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTextEdit;

namespace lorvane {

class TPrompts;

// What is wrong with an editor command, or empty: the program named by its
// first word (split like a shell would) must be an executable file, a path
// or a name found on PATH.
QString EditorProblem(const QString& command);

// A font size brought into the dialog's range 8..12.
int ClampFontSize(int points);

class TfrmPreferences : public QDialog {
    Q_OBJECT
public:
    // `settings` are the shared values: fonts, colours and the start-up
    // folder change in them at once; the rest on OK. `confirm` writes and
    // reloads the settings; false when they could not be written.
    TfrmPreferences(QWidget* parent, TSettings& settings, TPrompts& prompts, std::function<bool()> confirm);

    // Handlers, public for the tests.
    void FormShow();
    void cmdMatchFontClick();
    void cmdViewerFontClick();
    void cmdTextColorClick();
    void cmdHighColorClick();
    void txtEditorExit();
    void txtStartupDirExit();
    void cmdOKClick();
    void cmdCancelClick();
    void ShowColorSample();
    void BrowseEditor();
    void BrowseStartupDir();

    QTabWidget* tabs = nullptr;
    QSpinBox* txtMaxMatchLen = nullptr;
    QSpinBox* txtMaxMatches = nullptr;
    QCheckBox* chkShowHint = nullptr;
    QLineEdit* txtEditor = nullptr;
    QPushButton* cmdEditorBrowse = nullptr;
    QLineEdit* txtStartupDir = nullptr;
    QPushButton* cmdStartupDirBrowse = nullptr;
    QPushButton* cmdTextColor = nullptr;
    QPushButton* cmdHighColor = nullptr;
    QTextEdit* edtSample = nullptr;
    QLabel* lblMatchFont = nullptr;
    QPushButton* cmdMatchFont = nullptr;
    QLabel* lblViewerFont = nullptr;
    QPushButton* cmdViewerFont = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildGeneralPage(QWidget* page);
    void BuildFontsPage(QWidget* page);
    void ChooseFont(std::string& name, int32_t& size, QLabel* label);
    void ChooseColor(int32_t& color);
    static void ShowFont(QLabel* label, const std::string& name, int32_t size);

    TSettings& settings_;
    TPrompts& prompts_;
    std::function<bool()> confirm_;
    bool shown_ = false;
};

}  // namespace lorvane
