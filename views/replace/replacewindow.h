// The Replace window: the plain-text files of the last search's result, the
// replacement text, and the run that rewrites the chosen files.
#pragma once

#include <QDialog>
#include <memory>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
namespace lorvane {
class TfrmMain;
}  // namespace lorvane

namespace lorvane {
struct TWindowHooks;
}

namespace lorvane {

class TfrmReplace : public QDialog {
    Q_OBJECT
public:
    // The window works on `main`'s pattern object and shows its messages
    // through `main`'s dialogs; `main` is also its owner.
    explicit TfrmReplace(TfrmMain& main);
    ~TfrmReplace() override;

    // Adds a checked entry for the file (full path, UTF-8).
    void AddFile(const std::string& path);
    // The full path of entry i.
    std::string FilePath(int i) const;
    // The paths of the checked entries, in list order.
    std::vector<std::string> CheckedFiles() const;

    // Handlers, public for the tests. cmdReplaceClick throws when a file
    // cannot be read or written; the buttons run it inside the main window's
    // error guard. A replacement text with characters that Windows-1252
    // lacks is refused with an error message before any file is read.
    void cmdReplaceClick();
    void cmdSelectAllClick();
    void cmdUnselectAllClick();
    void cmdCloseClick();

    // ---- controls ----
    QLabel* lblFiles = nullptr;
    QListWidget* lstFiles = nullptr;
    QLabel* lblSearch = nullptr;
    QLabel* lblSearchText = nullptr;
    QLabel* lblReplace = nullptr;
    QLineEdit* txtReplace = nullptr;
    QPushButton* cmdSelectAll = nullptr;
    QPushButton* cmdUnselectAll = nullptr;
    QPushButton* cmdReplace = nullptr;
    QPushButton* cmdClose = nullptr;
    QLabel* lblWarning = nullptr;
    QLabel* lblNote = nullptr;

private:
    void BuildControls();
    void SetAllChecked(bool checked);

    TfrmMain& main_;
};

}  // namespace lorvane

namespace lorvane {

// The window for the main window's Replace button, filled but not shown:
// every text row of the result list that is neither a PDF's text nor an
// archive member, checked (a file the list reaches under several names, the
// same path twice or a symbolic link and its target, is offered once, under
// the first), and the search text as it now stands in the search box.
std::unique_ptr<TfrmReplace> NewReplaceWindow(TfrmMain& w);

// The main window's Replace button: the window above, shown modally and
// freed when it closes.
void cmdReplaceClick(TfrmMain& w);

// Makes the main window's Replace button open the window.
void InstallReplace(TfrmMain& w, TWindowHooks& hooks);

}  // namespace lorvane
