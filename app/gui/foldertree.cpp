#include "app/gui/foldertree.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QMouseEvent>

namespace lorvane {

TFolderTree::TFolderTree(QWidget* parent, bool writable) : QTreeView(parent), writable_(writable), model_(nullptr) {
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformRowHeights(true);
    UseFreshModel();
}

void TFolderTree::UseFreshModel() {
    QFileSystemModel* old = model_;
    model_ = new QFileSystemModel(this);
    model_->setReadOnly(!writable_);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    model_->setRootPath(QStringLiteral("/"));
    // Connected before the view's own handlers, which move the current node
    // to a neighbour of a removed one: the choice is kept here first.
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                const QModelIndex current = currentIndex();
                for (QModelIndex i = current; i.isValid(); i = i.parent()) {
                    if (i.parent() == parent && i.row() >= first && i.row() <= last) {
                        heldPath_ = NodePath(current);
                        heldText_ = model_->fileName(current);
                        movedByView_ = true;
                        return;
                    }
                }
            });
    // The view's root is the model's invisible parent, so "/" is a visible node.
    setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c) hideColumn(c);
    // Folders are read in the background; the rows above the selection
    // arrive later and push it out of view, so it is brought back.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        const QString selected = NodePath(currentIndex());
        if (keepSelectionInView_ && !selected.isEmpty() && selected.startsWith(QDir::cleanPath(loaded))) {
            scrollTo(currentIndex(), selected == QStringLiteral("/") ? PositionAtTop : PositionAtCenter);
        }
    });
    // After the view's handlers: the neighbour they chose is dropped.
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (movedByView_) ClearCurrentKeepingHold();
    });
    delete old;
}

QString TFolderTree::NodePath(const QModelIndex& index) const {
    if (!index.isValid()) return {};
    QString p = model_->filePath(index);
    if (p.isEmpty()) return {};
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

QString TFolderTree::SelectedPath() const {
    if (!heldPath_.isEmpty()) return heldPath_;
    return NodePath(currentIndex());
}

QString TFolderTree::SelectedText() const {
    if (!heldPath_.isEmpty()) return heldText_;
    const QModelIndex idx = currentIndex();
    return idx.isValid() ? model_->fileName(idx) : QString();
}

void TFolderTree::ClearCurrentKeepingHold() {
    movedByView_ = true;
    selectionModel()->clear();
    movedByView_ = false;
}

void TFolderTree::HoldPath(const QString& path) {
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    ClearCurrentKeepingHold();
    heldPath_ = clean.endsWith(QLatin1Char('/')) ? clean : clean + QLatin1Char('/');
    heldText_ = QFileInfo(clean).fileName();
}

void TFolderTree::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    if (!movedByView_) {
        heldPath_.clear();
        heldText_.clear();
    }
}

void TFolderTree::focusInEvent(QFocusEvent* event) {
    if (heldPath_.isEmpty()) {
        QTreeView::focusInEvent(event);
        return;
    }
    // The view would make its first node current, which is no choice.
    movedByView_ = true;
    QTreeView::focusInEvent(event);
    ClearCurrentKeepingHold();
}

bool TFolderTree::SelectPath(const QString& path) {
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isDir()) return false;
    QString clean = QDir::cleanPath(fi.absoluteFilePath());
    const QModelIndex idx = model_->index(clean);
    if (!idx.isValid()) return false;
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent()) expand(p);
    setCurrentIndex(idx);
    heldPath_.clear();
    heldText_.clear();
    scrollTo(idx, QAbstractItemView::PositionAtCenter);
    keepSelectionInView_ = true;
    return true;
}

void TFolderTree::Refresh() {
    // The model has no way to forget what it has read; a new one reads afresh.
    const QString keep = SelectedPath();
    UseFreshModel();
    if (!keep.isEmpty() && !SelectPath(keep)) HoldPath(keep);
}

void TFolderTree::ScrollToFirst() { scrollToTop(); }

void TFolderTree::keyPressEvent(QKeyEvent* event) {
    keepSelectionInView_ = false;
    QTreeView::keyPressEvent(event);
}

void TFolderTree::wheelEvent(QWheelEvent* event) {
    keepSelectionInView_ = false;
    QTreeView::wheelEvent(event);
}

void TFolderTree::mousePressEvent(QMouseEvent* event) {
    keepSelectionInView_ = false;
    QTreeView::mousePressEvent(event);
    if (event->button() == Qt::RightButton) emit rightClicked(event->globalPosition().toPoint());
}

}  // namespace lorvane
