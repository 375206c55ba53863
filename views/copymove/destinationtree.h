// The destination folder tree of the copy or move window: every folder
// under "/", hidden ones included, writable so that a new folder can be made
// and renamed in place, with folders dragged and dropped between its nodes.
#pragma once

#include <QString>
#include <functional>

#include "app/gui/foldertree.h"

namespace lorvane {

// The first of "New Folder", "New Folder (2)", "New Folder (3)", ... for
// which `taken` is false.
QString UniqueNewFolderName(const std::function<bool(const QString&)>& taken);

class TDestinationTree : public TFolderTree {
    Q_OBJECT
public:
    explicit TDestinationTree(QWidget* parent = nullptr);

    // The selected folder without a final '/' ("/" for the root), empty
    // when nothing is selected.
    QString DestinationPath() const;
    // Makes a new folder inside the selected one, named as
    // UniqueNewFolderName gives, selects it and starts editing its name.
    // Returns its path; empty with `error` set when it could not be made,
    // empty with `error` empty when no folder is selected.
    QString CreateNewFolder(QString& error);

    // True while a folder's name is being edited in place.
    bool IsRenaming() const { return state() == QAbstractItemView::EditingState; }
};

}  // namespace lorvane
