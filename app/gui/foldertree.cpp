#include "foldertree.h"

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
    // The view's root is the model's invisible parent, so "/" is a visible node.
    setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c) hideColumn(c);
    // Folders are read in the background; the rows above the selection
    // arrive later and push it out of view, so it is brought back.
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        const QString selected = SelectedPath();
        if (keepSelectionInView_ && !selected.isEmpty() && selected.startsWith(QDir::cleanPath(loaded))) {
            scrollTo(currentIndex(), selected == QStringLiteral("/") ? PositionAtTop : PositionAtCenter);
        }
    });
    delete old;
}

QString TFolderTree::SelectedPath() const {
    const QModelIndex idx = currentIndex();
    if (!idx.isValid()) return {};
    QString p = model_->filePath(idx);
    if (p.isEmpty()) return {};
    if (!p.endsWith(QLatin1Char('/'))) p += QLatin1Char('/');
    return p;
}

QString TFolderTree::SelectedText() const {
    const QModelIndex idx = currentIndex();
    return idx.isValid() ? model_->fileName(idx) : QString();
}

bool TFolderTree::SelectPath(const QString& path) {
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isDir()) return false;
    QString clean = QDir::cleanPath(fi.absoluteFilePath());
    const QModelIndex idx = model_->index(clean);
    if (!idx.isValid()) return false;
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent()) expand(p);
    setCurrentIndex(idx);
    scrollTo(idx, QAbstractItemView::PositionAtCenter);
    keepSelectionInView_ = true;
    return true;
}

void TFolderTree::Refresh() {
    // The model has no way to forget what it has read; a new one reads afresh.
    const QString keep = SelectedPath();
    UseFreshModel();
    if (!keep.isEmpty()) SelectPath(keep);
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
