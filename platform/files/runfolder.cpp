#include "platform/files/runfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "platform/files/folderremoval.h"
#include "platform/files/replacerecord.h"
#include "platform/files/uniquefd.h"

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


bool HasEntry(int dirFd, const char* name) {
    struct stat st {};
    return fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0;
}

// The open folder `path`, when it is a real folder of this user with mode
// 0700; -1 otherwise.
int OpenPrivateFolder(const std::string& path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid() ||
        (st.st_mode & 07777) != 0700) {
        return -1;
    }
    UniqueFd dir(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat opened {};
    if (dir.get() < 0 || fstat(dir.get(), &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        return -1;
    }
    return dir.release();
}

// The lock of the run folder open as `dirFd`, taken: its lock file must be a
// regular file of this user that nobody holds locked. -1 otherwise; a folder
// without such a lock file is not a run folder of this version, or its run
// is alive, and is left alone.
int TakeLock(int dirFd) {
    struct stat st {};
    // Looked at before it is opened: a FIFO or a device is never opened.
    if (fstatat(dirFd, kLockFile, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        return -1;
    }
    UniqueFd lock(openat(dirFd, kLockFile, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat opened {};
    if (lock.get() < 0 || fstat(lock.get(), &opened) != 0 || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino ||
        flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
        return -1;
    }
    return lock.release();
}

}  // namespace

// An ended run's folder, its lock held until it is gone.
struct RunFolderSweep::Claimed {
    Claimed(int lockFd, std::string path, int dirFd) : lock(lockFd), removal(std::move(path), dirFd, kLockFile) {}
    UniqueFd lock;
    FolderRemoval removal;
};

// An ended run's folder whose messages are being told, its lock held until
// they are.
struct RunFolderSweep::Telling {
    UniqueFd lock;
    std::string name;
    std::vector<KeptNotice> notices;
    std::vector<bool> told;
    size_t untold = 0;
};

RunFolderSweep::RunFolderSweep(const std::string& parent) : base_(Completed(parent)) {
    std::vector<std::string> names;
    if (DIR* d = opendir(base_.c_str())) {
        while (const dirent* e = readdir(d)) {
            if (IsRunFolderName(e->d_name)) names.emplace_back(e->d_name);
        }
        closedir(d);
    }
    for (const std::string& name : names) {
        const std::string path = base_ + name;
        const UniqueFd dir(OpenPrivateFolder(path));
        if (dir.get() < 0) continue;
        UniqueFd lock(TakeLock(dir.get()));
        if (lock.get() < 0) continue;
        // The one place where an ended run's folder is looked into, its lock
        // held and nothing in it removed yet: what the run left of a user's
        // file is seen to first. The keep mark is looked at only now, as the
        // run may have kept it just before it ended.
        DeadRunFindings found = RecoverDeadRun(dir.get(), path + "/");
        if (!found.notices.empty()) {
            // Its notes stay until told; past the bound, for the next start.
            if (telling_.size() == kMaxTellingFolders) continue;
            auto telling = std::make_unique<Telling>();
            telling->lock = std::move(lock);
            telling->name = name;
            for (KeptNotice& notice : found.notices) {
                told_.emplace_back(telling_.size(), telling->notices.size());
                messages_.push_back(notice.Text());
                telling->notices.push_back(std::move(notice));
            }
            telling->told.assign(telling->notices.size(), false);
            telling->untold = telling->notices.size();
            telling_.push_back(std::move(telling));
            continue;
        }
        if (found.keepFolder || HasEntry(dir.get(), kKeepMarker)) continue;
        waiting_.push_back(name);
    }
}

RunFolderSweep::~RunFolderSweep() = default;

bool RunFolderSweep::Done() const { return !claimed_ && next_ == waiting_.size(); }

bool RunFolderSweep::Step(std::chrono::steady_clock::duration budget) {
    if (Done()) return true;
    if (held_ && held_()) return false;
    // The next folder is opened and locked anew: meanwhile another start may
    // have removed it, or a run of the same name may hold it.
    while (!claimed_ && next_ < waiting_.size()) {
        const std::string path = base_ + waiting_[next_++];
        UniqueFd dir(OpenPrivateFolder(path));
        if (dir.get() < 0) continue;
        UniqueFd lock(TakeLock(dir.get()));
        if (lock.get() < 0 || HasEntry(dir.get(), kKeepMarker) || HoldsNotes(dir.get())) continue;
        claimed_ = std::make_unique<Claimed>(lock.release(), path, dir.release());
    }
    if (claimed_ && claimed_->removal.Step(budget)) claimed_.reset();
    return Done();
}

void RunFolderSweep::HoldBack(std::function<bool()> held) { held_ = std::move(held); }

void RunFolderSweep::Told(size_t i) {
    if (i >= told_.size()) return;
    Telling& folder = *telling_[told_[i].first];
    const size_t n = told_[i].second;
    if (folder.told[n]) return;
    folder.told[n] = true;
    folder.notices[n].Told();
    if (--folder.untold > 0) return;
    // Unlocked now, and claimed again with the same checks when its turn
    // comes: a copy that could not be moved out keeps its folder.
    folder.lock.Reset();
    waiting_.push_back(folder.name);
}

void SweepRunFolders(const std::string& parent, const std::function<bool(const std::string&)>& tell) {
    RunFolderSweep sweep(parent);
    for (size_t i = 0; i < sweep.Messages().size(); ++i) {
        if (tell(sweep.Messages()[i])) sweep.Told(i);
    }
    while (!sweep.Step(std::chrono::hours(1))) {
    }
}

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
        UniqueFd lock(open(lockPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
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
    const std::string path = path_.substr(0, path_.size() - 1);
    // Its lock file goes last: a run killed while it removes its folder
    // leaves a folder the next start still knows for an ended run's.
    FolderRemoval(path, open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC), kLockFile).Finish();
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
    if (!note_ || noteName_ != name) {
        // Never waits for a reader of a FIFO put in the file's place.
        note_ = UniqueFd(open((path_ + name).c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
        noteName_ = name;
    }
    return note_ && pwrite(note_.get(), bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size());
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
