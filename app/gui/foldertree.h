// The folder tree: every folder of the file system under "/", hidden ones
// included, read-only unless made writable. Its first node is "/" itself, a
// real folder.
#pragma once

#include <QTreeView>

class QFileSystemModel;

namespace lorvane {

class TFolderTree : public QTreeView {
    Q_OBJECT
public:
    // A writable tree lets its model rename folders and move them by drag
    // and drop.
    explicit TFolderTree(QWidget* parent = nullptr, bool writable = false);

    // The selected folder ending in '/', empty when nothing is selected.
    QString SelectedPath() const;
    // The text of the selected node ("" when none).
    QString SelectedText() const;
    // Moves the selection to an existing folder; false (selection unchanged)
    // when the path is not a folder.
    bool SelectPath(const QString& path);
    // Re-reads the folders.
    void Refresh();
    // Scrolls so that the first node is the top one.
    void ScrollToFirst();
    QFileSystemModel* FileSystemModel() const { return model_; }

signals:
    void rightClicked(const QPoint& globalPos);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void UseFreshModel();

    bool writable_;
    QFileSystemModel* model_;
    // Until the user moves around, late rows keep the selection in view.
    bool keepSelectionInView_ = false;
};

}  // namespace lorvane
