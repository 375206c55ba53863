// The copy or move window: the found files to check, a destination folder
// and the copy or move of the checked files into it.
#pragma once

#include <QDialog>
#include <string>
#include <string_view>
#include <vector>

class QCheckBox;
class QLabel;
class QListWidget;
class QPushButton;
class QStatusBar;

namespace lorvane {

class TDestinationTree;
class TPrompts;

class TfrmCopyMove : public QDialog {
    Q_OBJECT
public:
    TfrmCopyMove(QWidget* parent, TPrompts& prompts);

    // Adds an entry for a file (its full path, as stored: UTF-8 bytes).
    void AddFile(const std::string& path, bool checked);
    // The paths of the checked entries, in list order.
    std::vector<std::string> CheckedFiles() const;

    // "C" copies, anything else moves.
    void CopyOrMoveFiles(std::string_view mode);

    // Handlers, public for the tests.
    void cmdNewFolderClick();
    void cmdSelectClick();
    void cmdUnselectClick();
    void cmdCopyClick();
    void cmdMoveClick();
    void cmdCloseClick();

    QLabel* lblFiles = nullptr;
    QListWidget* lstFiles = nullptr;
    QLabel* lblDestination = nullptr;
    TDestinationTree* Dir1 = nullptr;
    QPushButton* cmdNewFolder = nullptr;
    QCheckBox* chkCreateDirs = nullptr;
    QLabel* lblNote = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdUnselect = nullptr;
    QPushButton* cmdCopy = nullptr;
    QPushButton* cmdMove = nullptr;
    QPushButton* cmdClose = nullptr;
    QStatusBar* StatusBar1 = nullptr;

private:
    void BuildControls();
    void SetAllChecked(bool checked);
    // Runs a handler so that no exception unwinds through the event loop.

    TPrompts& prompts_;
};

}  // namespace lorvane
