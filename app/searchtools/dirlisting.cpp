/*
 * Shows the files directly inside the main window's search folder and appends the chosen names to
 * its file masks. The constructor lays out fixed-size widgets, wires both buttons through Guarded
 * with the window's prompts, then runs FormCreate, which fills the list from FolderFileNames,
 * splits the folder path over the two labels with SplitPathForLabels and places the dialog by the
 * window's anchors.
 */
#include "app/searchtools/dirlisting.h"

#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "app/core/treescan.h"
#include "app/gui/guardhandler.h"
#include "app/gui/mainwindow.h"

namespace lorvane {

std::pair<QString, QString> SplitPathForLabels(const QString& path, const QFontMetrics& metrics, int width) {
    if (metrics.horizontalAdvance(path) <= width) return {path, QString()};
    // Grow the first line up to the label's width (but never to the whole
    // path), then give back what follows its last separator.
    qsizetype n = 0;
    while (n < path.size() - 1 && metrics.horizontalAdvance(path.left(n)) < width - 2) ++n;
    while (n > 0 && path.at(n - 1) != QLatin1Char('/')) --n;
    return {path.left(n), path.mid(n)};
}

std::vector<std::string> FolderFileNames(const std::string& folder) {
    std::vector<std::string> names;
    app::TTreeScanner scan;
    scan.InitialDirectory = folder;
    // The start folder's files are still reported; no sub-folder is entered.
    scan.OnDirectoryFound = [](app::TTreeScanner& s) { s.KeepScanning = false; };
    scan.OnFileFound = [&names](app::TTreeScanner& s) {
        const std::string& path = s.FileFound();
        // With no '/' in the path, rfind gives npos and npos + 1 wraps to 0, so the whole path is
        // kept as the name.
        names.push_back(path.substr(path.rfind('/') + 1));
    };
    // An empty folder skips the scan and yields no names.
    if (!folder.empty()) scan.Execute();
    return names;
}

TfrmDirListing::TfrmDirListing(TfrmMain& w)
    : QDialog(&w, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                      Qt::WindowCloseButtonHint),
      w_(w) {
    setWindowTitle(QStringLiteral("Files in Directory"));
    const int margin = 8;
    const int lineHeight = fontMetrics().height() + 2;

    lblDirName1 = new QLabel(this);
    lblDirName2 = new QLabel(this);
    for (QLabel* l : {lblDirName1, lblDirName2}) l->setTextFormat(Qt::PlainText);
    lblDirName1->setGeometry(margin, margin, kLabelWidth, lineHeight);
    lblDirName2->setGeometry(margin, margin + lineHeight, kLabelWidth, lineHeight);

    File1 = new QListWidget(this);
    File1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    File1->setUniformItemSizes(true);
    // A whole number of rows, so that no row is cut at the bottom.
    File1->addItem(QStringLiteral("X"));
    // The temporary item exists only so that sizeHintForRow can measure one row; it is cleared at
    // once.
    const int rowHeight = File1->sizeHintForRow(0);
    File1->clear();
    const int frame = File1->frameWidth() * 2;
    const int listTop = margin + 2 * lineHeight + 4;
    File1->setGeometry(margin, listTop, kLabelWidth, kVisibleRows * rowHeight + frame);

    const int buttonLeft = margin + kLabelWidth + margin;
    cmdSelect = new QPushButton(QStringLiteral("&Select"), this);
    cmdSelect->setGeometry(buttonLeft, listTop, 75, 25);
    cmdClose = new QPushButton(QStringLiteral("&Close"), this);
    cmdClose->setGeometry(buttonLeft, listTop + 33, 75, 25);
    // The dialog is fixed to the buttons' right edge and the list's bottom: 8 + 202 + 8 + 75 + 8
    // gives 301 pixels of width.
    setFixedSize(buttonLeft + 75 + margin, listTop + File1->height() + margin);

    connect(cmdSelect, &QPushButton::clicked, this,
            Guarded(this, *w_.Services().prompts, &TfrmDirListing::cmdSelectClick));
    connect(cmdClose, &QPushButton::clicked, this,
            Guarded(this, *w_.Services().prompts, &TfrmDirListing::cmdCloseClick));
    // FormCreate runs once, here, after every widget exists, so the list and labels show the
    // folder as it was when the dialog opened.
    Guarded(this, *w_.Services().prompts, &TfrmDirListing::FormCreate)();
}

void TfrmDirListing::FormCreate() {
    const QString path = QString::fromStdString(w_.SearchInputs().folder);
    File1->clear();
    for (const std::string& name : FolderFileNames(path.toStdString())) File1->addItem(QString::fromStdString(name));

    // The split uses the first label's own width, kLabelWidth, and the dialog's font.
    const auto [first, second] = SplitPathForLabels(path, QFontMetrics(font()), lblDirName1->width());
    lblDirName1->setText(first);
    lblDirName2->setText(second);

    // Just above the main window's status panel, under the file mask box.
    const QRect main = w_.frameGeometry();
    const TToolAnchors anchors = w_.ToolAnchors();
    // The dialog's bottom edge lands 15 pixels above the main window's status panel; its height is
    // already fixed by the constructor.
    move(anchors.fileMasksLeft, main.y() + main.height() - anchors.statusHeight - height() - 15);
}

void TfrmDirListing::cmdSelectClick() {
    QStringList names;
    for (int i = 0; i < File1->count(); ++i) {
        const QListWidgetItem* item = File1->item(i);
        // Names are appended in list order; with nothing selected an empty list is passed on, and
        // the dialog stays open.
        if (item->isSelected()) names << item->text();
    }
    w_.AppendFileMasks(names);
}

void TfrmDirListing::cmdCloseClick() { close(); }

}  // namespace lorvane
