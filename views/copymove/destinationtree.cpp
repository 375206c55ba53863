#include "views/copymove/destinationtree.h"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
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

TDestinationTree::TDestinationTree(QWidget* parent) : TFolderTree(parent, true) {
    // Renaming is started by the new-folder command or by F2, as in a file
    // manager; a click only selects.
    setEditTriggers(QAbstractItemView::EditKeyPressed);
    expand(FileSystemModel()->index(QStringLiteral("/")));
    // A folder dropped on another is moved there, as a file manager does.
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
    setDropIndicatorShown(true);
}

QString TDestinationTree::DestinationPath() const {
    QString p = SelectedPath();
    if (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
    return p;
}

QString TDestinationTree::CreateNewFolder(QString& error) {
    error.clear();
    const QString parentPath = DestinationPath();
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
    const QModelIndex idx = FileSystemModel()->index(path);
    if (idx.isValid()) {
        expand(idx.parent());
        setCurrentIndex(idx);
        scrollTo(idx);
        edit(idx);
    }
    return path;
}

}  // namespace lorvane
