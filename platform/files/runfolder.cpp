#include "platform/files/runfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/files/replacerecord.h"

namespace lorvane::platform {

std::string SystemTempFolder() {
    const char* t = std::getenv("TMPDIR");
    std::string dir = (t != nullptr && *t != '\0') ? t : "/tmp";
    if (dir.back() != '/') dir += '/';
    return dir;
}

namespace {

constexpr char kRunPrefix[] = "lorvane-";
// mkdtemp's six characters after the prefix.
constexpr size_t kRunNameSize = sizeof kRunPrefix - 1 + 6;
// A folder without a lock file left alone for this long is taken for gone.
constexpr time_t kUnlockedAge = 60 * 60;

std::string Completed(const std::string& parent) {
    std::string base = parent.empty() ? SystemTempFolder() : parent;
    if (base.back() != '/') base += '/';
    return base;
}

bool IsRunFolderName(const std::string& name) {
    if (name.size() != kRunNameSize || name.compare(0, sizeof kRunPrefix - 1, kRunPrefix) != 0) return false;
    for (size_t i = sizeof kRunPrefix - 1; i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

bool HasEntry(int dirFd, const char* name) {
    struct stat st {};
    return fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

void RemoveTree(const std::string& path) {
    std::error_code ec;
    // remove_all never follows symbolic links: a link inside is removed, not
    // what it points to.
    std::filesystem::remove_all(std::filesystem::path(path), ec);
}

void SweepOne(const std::string& path, std::vector<std::string>& messages) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 07777) != 0700) {
        return;
    }
    const Fd dir(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (dir.get() < 0 || fstat(dir.get(), &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        return;
    }
    // O_NONBLOCK: a FIFO put there must not hold the start.
    const Fd lock(openat(dir.get(), kLockFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (lock.get() < 0) {
        if (errno != ENOENT || time(nullptr) - st.st_mtime < kUnlockedAge) return;
    } else if (flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        return;  // its run is alive
    }
    // What the run left of a user's file is seen to before anything goes.
    DeadRunFindings found = RecoverDeadRun(dir.get(), path + "/");
    messages.insert(messages.end(), found.messages.begin(), found.messages.end());
    if (found.keepFolder) return;
    // Looked at only now: the run may have kept it just before it ended.
    if (HasEntry(dir.get(), kKeepMarker)) return;
    RemoveTree(path);
}

}  // namespace

RunFolder::RunFolder(const std::string& parent) {
    const std::string base = Completed(parent);
    // The folder is made under a name the sweep passes over, locked, and
    // only then given a run folder's name: a sweep never meets a live run's
    // folder unlocked.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string templ = base + "." + kRunPrefix + "XXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) == nullptr) {
            throw std::runtime_error("Cannot create the temporary folder in " + base);
        }
        const std::string staged(buf.data());
        const std::string lockPath = staged + "/" + kLockFile;
        Fd lock(open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        const std::string final = base + staged.substr(base.size() + 1);
        int renamed = -1;
        if (lock.get() >= 0 && flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
            renamed = renameat2(AT_FDCWD, staged.c_str(), AT_FDCWD, final.c_str(), RENAME_NOREPLACE);
            // A file system that cannot refuse to replace: an existing run
            // folder is never empty (it holds its lock file), so rename()
            // fails on it all the same.
            if (renamed != 0 && errno == EINVAL) renamed = rename(staged.c_str(), final.c_str());
        }
        if (renamed == 0) {
            lock_.fd = lock.release();
            path_ = final + "/";
            return;
        }
        const int error = errno;
        unlink(lockPath.c_str());
        rmdir(staged.c_str());
        if (error != EEXIST && error != ENOTEMPTY) break;
    }
    throw std::runtime_error("Cannot create the temporary folder in " + base);
}

RunFolder::LockFd::~LockFd() {
    if (fd >= 0) close(fd);
}

void RunFolder::Remove() const {
    struct stat st {};
    if (lstat((path_ + kKeepMarker).c_str(), &st) == 0) return;
    RemoveTree(path_);
}

std::vector<std::string> SweepRunFolders(const std::string& parent) {
    const std::string base = Completed(parent);
    std::vector<std::string> names;
    if (DIR* d = opendir(base.c_str())) {
        while (const dirent* e = readdir(d)) {
            if (IsRunFolderName(e->d_name)) names.emplace_back(e->d_name);
        }
        closedir(d);
    }
    std::vector<std::string> messages;
    for (const std::string& name : names) SweepOne(base + name, messages);
    return messages;
}

RunFolder::~RunFolder() { Remove(); }

std::string RunFolder::MakeTempFile(const std::string& prefix, const std::string& suffix) const {
    std::string templ = path_ + prefix + "XXXXXX" + suffix;
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    const int fd = mkstemps(buf.data(), static_cast<int>(suffix.size()));
    if (fd < 0) return {};
    close(fd);
    return std::string(buf.data());
}

bool RunFolder::Keep() const {
    const int fd = ::open((path_ + kKeepMarker).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return false;
    return ::close(fd) == 0;
}

bool RunFolder::WriteNote(const std::string& name, std::string_view bytes) const {
    if (bytes.size() > kNoteSize) return false;
    if (note_.bytes == nullptr || note_.name != name) {
        if (note_.bytes != nullptr) munmap(note_.bytes, kNoteSize);
        note_.bytes = nullptr;
        const Fd fd(open((path_ + name).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
        // Written out first: a page of a full disk that was never written
        // would end the program (SIGBUS) when the mapping first touches it.
        const std::string zeros(kNoteSize, '\0');
        if (fd.get() < 0 || pwrite(fd.get(), zeros.data(), zeros.size(), 0) != static_cast<ssize_t>(zeros.size())) {
            return false;
        }
        void* map = mmap(nullptr, kNoteSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd.get(), 0);
        if (map == MAP_FAILED) return false;
        note_.bytes = static_cast<char*>(map);
        note_.name = name;
    }
    std::memcpy(note_.bytes, bytes.data(), bytes.size());
    return true;
}

RunFolder::NoteMap::~NoteMap() {
    if (bytes != nullptr) munmap(bytes, kNoteSize);
}

std::string RunFolder::MakeUniqueFolder(const std::string& name) const {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string parent = path_ + std::to_string(++counter);
        if (mkdir(parent.c_str(), 0700) != 0) continue;
        if (name.empty()) return parent + "/";
        const std::string dir = parent + "/" + name;
        if (mkdir(dir.c_str(), 0700) != 0) return {};
        return dir + "/";
    }
    return {};
}

}  // namespace lorvane::platform
