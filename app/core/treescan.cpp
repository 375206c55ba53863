#include "app/core/treescan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/locale/locale.h"

namespace lorvane::app {
namespace {

// Closes a directory stream when the listing goes out of scope.
struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Opens a folder for listing. The start folder may be reached through a
// link (the user chose it); sub-folders are opened without following one, so
// a folder swapped for a link after it was listed is not entered.
DirHandle OpenFolder(const std::string& folder, bool followLink) {
    std::string path = folder;
    // A trailing '/' would make the kernel follow a final link.
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    if (!followLink) flags |= O_NOFOLLOW;
    const int fd = open(path.c_str(), flags);
    if (fd < 0) return nullptr;
    DIR* d = fdopendir(fd);
    if (d == nullptr) close(fd);
    return DirHandle(d);
}

struct Listing {
    std::vector<std::string> folders;  // names
    std::vector<std::string> files;    // names
};

// One pass over the folder: real sub-folders, and regular files (a link to a
// regular file counts) that match the mask. Entries are only examined with
// stat, never opened, so FIFOs, sockets and devices cannot block the walk.
Listing ListFolder(DIR* dir, const std::string& mask) {
    Listing out;
    const int fd = dirfd(dir);
    while (const dirent* e = readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            if (S_ISDIR(st.st_mode)) type = DT_DIR;
            else if (S_ISREG(st.st_mode)) type = DT_REG;
            else if (S_ISLNK(st.st_mode)) type = DT_LNK;
            else continue;
        }
        if (type == DT_DIR) {
            out.folders.push_back(name);
            continue;
        }
        if (type != DT_REG && type != DT_LNK) continue;
        if (!MatchesFileMask(name, mask)) continue;
        if (type == DT_LNK) {
            struct stat st {};
            if (fstatat(fd, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        }
        out.files.push_back(name);
    }
    return out;
}

void SortNames(std::vector<std::string>& names) {
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lorvane::platform::CompareNames(a, b) < 0; });
}

// Clears the in-progress mark however the walk ends.
class ProgressMark {
public:
    explicit ProgressMark(bool& flag) : flag_(flag) { flag_ = true; }
    ~ProgressMark() { flag_ = false; }
    ProgressMark(const ProgressMark&) = delete;
    ProgressMark& operator=(const ProgressMark&) = delete;

private:
    bool& flag_;
};

}  // namespace

void TTreeScanner::Execute() {
    ProgressMark mark(searchInProgress_);
    fileFound_.clear();
    if (InitialDirectory.empty()) {
        std::unique_ptr<char, decltype(&free)> cwd(getcwd(nullptr, 0), &free);
        if (cwd) InitialDirectory = cwd.get();
    }
    if (InitialDirectory.empty() || InitialDirectory.back() != '/') InitialDirectory += '/';
    KeepScanning = true;
    ScanFolder(InitialDirectory);
}

void TTreeScanner::ScanFolder(const std::string& folder) { Visit(folder, true); }

void TTreeScanner::Visit(const std::string& folder, bool followLink) {
    if (Pump) Pump();
    if (!KeepScanning) return;
    fileFound_ = folder;
    if (OnDirectoryFound) OnDirectoryFound(*this);

    // Both lists are complete before anything is reported, so handlers that
    // add or remove entries do not change this visit.
    Listing list;
    if (DirHandle dir = OpenFolder(folder, followLink)) list = ListFolder(dir.get(), FileMask);
    SortNames(list.files);
    SortNames(list.folders);

    // Clearing KeepScanning here still lets this folder's files through; it
    // takes effect at the next folder.
    for (const std::string& name : list.files) {
        fileFound_ = folder + name;
        if (OnFileFound) OnFileFound(*this);
    }
    for (const std::string& name : list.folders) Visit(folder + name + '/', false);

    if (OnDirectoryDone) OnDirectoryDone(*this);
}

}  // namespace lorvane::app
