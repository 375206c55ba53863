// "Files in Directory": the file names of the folder selected in the main
// window's tree, to append to the file masks.
#pragma once

#include <QDialog>
#include <QString>
#include <string>
#include <utility>
#include <vector>

class QFontMetrics;
class QLabel;
class QListWidget;
class QPushButton;
namespace lorvane {
class TfrmMain;
}  // namespace lorvane

namespace lorvane {

// Splits a path over two lines of `width` pixels: the whole path on the first
// line when it fits, else the first line ends at a '/' and the second holds
// the rest (and may still be too wide).
std::pair<QString, QString> SplitPathForLabels(const QString& path, const QFontMetrics& metrics, int width);

// The names of the regular files of `folder`, in the folder walk's order.
std::vector<std::string> FolderFileNames(const std::string& folder);

class TfrmDirListing : public QDialog {
    Q_OBJECT
public:
    static constexpr int kLabelWidth = 202;
    static constexpr int kVisibleRows = 14;

    explicit TfrmDirListing(TfrmMain& w);

    void FormCreate();
    void cmdSelectClick();
    void cmdCloseClick();

    QLabel* lblDirName1 = nullptr;
    QLabel* lblDirName2 = nullptr;
    QListWidget* File1 = nullptr;
    QPushButton* cmdSelect = nullptr;
    QPushButton* cmdClose = nullptr;

private:
    TfrmMain& w_;
};

}  // namespace lorvane
