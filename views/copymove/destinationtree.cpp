#include "destinationtree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <filesystem>
#include <system_error>

namespace lorvane {

QString UniqueNewFolderName(const std::function<bool(const QString&)>& taken) {
    const QString base = QStringLiteral("New Folder");
    if (!taken(base)) return base;
    for (int n = 2;; ++n) {
        const QString name = base + QStringLiteral(" (%1)").arg(n);
        if (!taken(name)) return name;
    }
}

TDestinationTree::TDestinationTree(QWidget* parent) : QTreeView(parent), model_(new QFileSystemModel(this)) {
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    // Renaming is started by the new-folder command or by F2, as in a file
    // manager; a click only selects.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    model_->setReadOnly(false);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    // The model watches the folders it has read, so made, renamed and
    // removed folders show up by themselves.
    model_->setRootPath(QStringLiteral("/"));
    setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c) hideColumn(c);
    expand(model_->index(QStringLiteral("/")));
    // A folder dropped on another is moved there, as a file manager does.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
    connect(model_, &QFileSystemModel::directoryLoaded, this, [this](const QString& loaded) {
        const QString selected = SelectedPath();
        if (keepSelectionInView_ && !selected.isEmpty() && selected.startsWith(QDir::cleanPath(loaded))) {
            scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
        }
    });
}

QString TDestinationTree::SelectedPath() const {
    const QModelIndex idx = currentIndex();
    if (!idx.isValid()) return {};
    return model_->filePath(idx);
}

bool TDestinationTree::SelectPath(const QString& path) {
    const QFileInfo fi(path);
    if (path.isEmpty() || !fi.isDir()) return false;
    const QModelIndex idx = model_->index(QDir::cleanPath(fi.absoluteFilePath()));
    if (!idx.isValid()) return false;
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent()) expand(p);
    setCurrentIndex(idx);
    scrollTo(idx, QAbstractItemView::PositionAtCenter);
    keepSelectionInView_ = true;
    return true;
}

QString TDestinationTree::CreateNewFolder(QString& error) {
    error.clear();
    const QString parentPath = SelectedPath();
    if (parentPath.isEmpty()) return {};
    namespace fs = std::filesystem;
    const fs::path parent(QFile::encodeName(parentPath).toStdString());
    QString path;
    // Another program may take the name between the test and the creation;
    // the next name is tried then.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = UniqueNewFolderName([&](const QString& candidate) {
            std::error_code ec;
            return fs::exists(fs::symlink_status(parent / QFile::encodeName(candidate).toStdString(), ec));
        });
        const fs::path full = parent / QFile::encodeName(name).toStdString();
        std::error_code ec;
        if (fs::create_directory(full, ec)) {
            path = QFile::decodeName(QByteArray::fromStdString(full.string()));
            break;
        }
        if (ec) {
            error = QStringLiteral("Unable to create folder %1: %2")
                        .arg(QFile::decodeName(QByteArray::fromStdString(full.string())),
                             QString::fromLocal8Bit(ec.message().c_str()));
            return {};
        }
    }
    if (path.isEmpty()) {
        error = QStringLiteral("Unable to create a new folder in %1").arg(parentPath);
        return {};
    }
    const QModelIndex idx = model_->index(path);
    if (idx.isValid()) {
        expand(idx.parent());
        setCurrentIndex(idx);
        scrollTo(idx);
        edit(idx);
    }
    return path;
}

void TDestinationTree::keyPressEvent(QKeyEvent* event) {
    keepSelectionInView_ = false;
    QTreeView::keyPressEvent(event);
}

void TDestinationTree::mousePressEvent(QMouseEvent* event) {
    keepSelectionInView_ = false;
    QTreeView::mousePressEvent(event);
}

void TDestinationTree::wheelEvent(QWheelEvent* event) {
    keepSelectionInView_ = false;
    QTreeView::wheelEvent(event);
}

}  // namespace lorvane
