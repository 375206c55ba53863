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

    // The chosen folder ending in '/', empty when nothing is chosen. A chosen
    // folder that has gone from the disk stays the choice (see HoldPath).
    QString SelectedPath() const;
    // The name of the chosen folder's node ("" when none).
    QString SelectedText() const;
    // Moves the selection to an existing folder; false (selection unchanged)
    // when the path is not a folder.
    bool SelectPath(const QString& path);
    // Keeps `path`, a folder that is not on the disk, as the choice with no
    // node selected, until the user or SelectPath chooses another. The tree
    // does the same by itself when the chosen folder is deleted, rather than
    // passing the choice to a neighbour the user never picked.
    void HoldPath(const QString& path);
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
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

private:
    void UseFreshModel();
    QString NodePath(const QModelIndex& index) const;
    // Drops the current node without giving up the held path.
    void ClearCurrentKeepingHold();

    bool writable_;
    QFileSystemModel* model_;
    // Until the user moves around, late rows keep the selection in view.
    bool keepSelectionInView_ = false;
    // The chosen folder when it is no longer a node of the tree.
    QString heldPath_;
    QString heldText_;
    // Set while the view moves its current node on its own (a removed node,
    // the focus arriving with no current node): that is no choice.
    bool movedByView_ = false;
};

}  // namespace lorvane
