#include "platform/files/folderremoval.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

namespace lorvane::platform {

FolderRemoval::FolderRemoval(std::string path, int dirFd, std::string last)
    : path_(std::move(path)), last_(std::move(last)) {
    DIR* dir = dirFd >= 0 ? fdopendir(dirFd) : nullptr;
    if (dir == nullptr) {
        if (dirFd >= 0) close(dirFd);
        return;
    }
    // The folder may have been read through this descriptor (or a copy of
    // it) before: its every entry is met from the start.
    rewinddir(dir);
    open_.push_back(Level{dir, path_});
}

FolderRemoval::~FolderRemoval() {
    for (const Level& level : open_) closedir(level.dir);
}

bool FolderRemoval::Step(std::chrono::steady_clock::duration budget) {
    const auto until = std::chrono::steady_clock::now() + budget;
    bool removed = false;
    while (!open_.empty() && (!removed || std::chrono::steady_clock::now() < until)) {
        errno = 0;
        // Entries are only taken away while the folder is read: each one
        // left is still met once.
        const dirent* e = readdir(open_.back().dir);
        if (e == nullptr) {
            if (errno != 0) failed_ = true;
            EndLevel();
            removed = true;
            continue;
        }
        const std::string_view name(e->d_name);
        if (name == "." || name == ".." || (open_.size() == 1 && name == last_)) continue;
        RemoveEntry(dirfd(open_.back().dir), e->d_name, e->d_type);
        removed = true;
    }
    return open_.empty();
}

void FolderRemoval::Finish() {
    while (!Step(std::chrono::hours(1))) {
    }
}

void FolderRemoval::RemoveEntry(int dirFd, const char* name, unsigned char type) {
    if (type == DT_UNKNOWN) {
        struct stat st {};
        if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) failed_ = true;
            return;
        }
        type = S_ISDIR(st.st_mode) ? DT_DIR : DT_REG;
    }
    if (type != DT_DIR) {
        if (unlinkat(dirFd, name, 0) != 0 && errno != ENOENT) failed_ = true;
        return;
    }
    const int sub = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    DIR* dir = sub >= 0 ? fdopendir(sub) : nullptr;
    if (dir == nullptr) {
        if (sub >= 0) close(sub);
        if (unlinkat(dirFd, name, AT_REMOVEDIR) != 0 && errno != ENOENT) failed_ = true;
        return;
    }
    open_.push_back(Level{dir, name});
}

void FolderRemoval::EndLevel() {
    const Level level = open_.back();
    open_.pop_back();
    if (!open_.empty()) {
        closedir(level.dir);
        if (unlinkat(dirfd(open_.back().dir), level.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) {
            failed_ = true;
        }
        return;
    }
    // The folder itself: what marks it goes only with it, and only when
    // nothing else is left, so that a removal cut short or stuck is still
    // known for what it is.
    if (!failed_ && !last_.empty()) unlinkat(dirfd(level.dir), last_.c_str(), 0);
    closedir(level.dir);
    if (!failed_) rmdir(path_.c_str());
}

}  // namespace lorvane::platform
