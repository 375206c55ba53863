// Deletion and renaming. Deletion works through folder descriptors and
// never follows a link: a link inside a deleted folder is removed, never
// what it points to.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "app/core/filetree.h"
#include "platform/files/uniquefd.h"

namespace lorvane::app::fileops::detail {
namespace {

using platform::UniqueFd;

// Opens the sub-folder `name` of `dir` without following a link. A folder
// without owner access (a read-only folder unpacked from an archive) is given
// it first, as deleting it would need it anyway.
UniqueFd OpenSubFolder(int dir, const char* name) {
    const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    UniqueFd fd(openat(dir, name, flags));
    if (!fd && errno == EACCES && fchmodat(dir, name, 0700, 0) == 0) fd = UniqueFd(openat(dir, name, flags));
    return fd;
}

bool RemoveContents(int dir) {
    struct stat self {};
    if (fstat(dir, &self) == 0 && (self.st_mode & S_IRWXU) != S_IRWXU) {
        fchmod(dir, (self.st_mode & 07777) | S_IRWXU);
    }
    bool ok = true;
    for (const std::string& name : EntryNames(dir)) {
        struct stat st {};
        if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            UniqueFd sub = OpenSubFolder(dir, name.c_str());
            if (!sub || !RemoveContents(sub.get()) || unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
        } else if (unlinkat(dir, name.c_str(), 0) != 0) {
            ok = false;
        }
    }
    return ok;
}

bool EndsInDotComponent(const std::string& p) {
    const std::string base = p.substr(p.rfind('/') == std::string::npos ? 0 : p.rfind('/') + 1);
    return base == "." || base == "..";
}

}  // namespace

bool RemoveEntry(const std::string& path) {
    if (path.empty()) return false;
    const std::string p = StripTrailingSlashes(path);
    if (EndsInDotComponent(p)) return false;
    struct stat st {};
    if (lstat(p.c_str(), &st) != 0) return false;
    if (!S_ISDIR(st.st_mode)) return unlink(p.c_str()) == 0;
    if (IsProtectedFolder(p)) return false;
    UniqueFd dir(open(p.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) return false;
    const bool emptied = RemoveContents(dir.get());
    dir.Reset();
    return emptied && rmdir(p.c_str()) == 0;
}

bool RenameEntry(const std::string& source, const std::string& target) {
    if (source.empty() || target.empty()) return false;
    const std::string src = StripTrailingSlashes(source);
    const std::string dst = StripTrailingSlashes(target);
    struct stat st {};
    if (lstat(src.c_str(), &st) != 0) return false;
    if (renameat2(AT_FDCWD, src.c_str(), AT_FDCWD, dst.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the no-replace rename: check, then rename.
    struct stat tst {};
    if (lstat(dst.c_str(), &tst) == 0) return false;
    return rename(src.c_str(), dst.c_str()) == 0;
}

}  // namespace lorvane::app::fileops::detail
