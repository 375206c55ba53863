#include "platform/files/keptfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/files/descriptorwrite.h"

namespace lorvane::platform {
namespace {

// Leaves room in a name of at most 255 bytes for the time and the suffix.
constexpr size_t kMaxStem = 200;
constexpr char kSuffixMark[] = "XXXXXX";

void (*g_blockHook)() = nullptr;

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home == '/') return home;
    const struct passwd* pw = ::getpwuid(::getuid());
    return pw != nullptr && pw->pw_dir != nullptr && *pw->pw_dir == '/' ? pw->pw_dir : "";
}

// Makes each missing folder of `path` (ending in '/') with mode 0700.
bool MakeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string folder = path.substr(0, slash);
        if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    // Copies of the user's files are for the user alone.
    if ((st.st_mode & 07777) != 0700 && ::chmod(path.c_str(), 0700) != 0) return false;
    return true;
}

bool SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// "name.20261215-024930-XXXXXX.ext": the extension stays last, so that the
// copy still opens with the file's program.
std::string NameTemplate(const std::string& fileName) {
    const size_t dot = fileName.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0 && fileName.size() - dot <= 16;
    std::string stem = hasExtension ? fileName.substr(0, dot) : fileName;
    const std::string extension = hasExtension ? fileName.substr(dot) : std::string();
    if (stem.size() > kMaxStem) {
        // Cut between two characters: a name cut inside one is no UTF-8,
        // and the path a message shows of it names no file. A character is
        // at most 4 bytes, so the cut moves back at most 3, whatever bytes
        // a name that is no UTF-8 holds.
        size_t cut = kMaxStem;
        for (int back = 0; back < 3 && (static_cast<unsigned char>(stem[cut]) & 0xC0) == 0x80; ++back) --cut;
        stem.resize(cut);
    }
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    char stamp[32] = "";
    if (::localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return stem + "." + stamp + "-" + kSuffixMark + extension;
}

// A name of the open file itself, whatever became of its path meanwhile.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

// Gives the whole file `source` (a path, or /proc/self/fd/N of a file
// without a name) a final name in `folder` that no file has yet; link()
// never replaces a name, so another copy already kept stays.
std::string LinkUnderFreeName(const std::string& source, const std::string& folder, const std::string& fileName) {
    const std::string templ = folder + NameTemplate(fileName);
    const size_t at = templ.rfind(kSuffixMark);
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[sizeof kSuffixMark - 1];
        if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return {};
        std::string target = templ;
        for (size_t i = 0; i < sizeof random; ++i) target[at + i] = kLetters[random[i] % (sizeof kLetters - 1)];
        if (::linkat(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), AT_SYMLINK_FOLLOW) == 0) return target;
        if (errno != EEXIST) return {};
    }
    return {};
}

// From another disk: the copy is written into the folder as a file without
// a name where the file system allows it (a program ended part-way leaves
// nothing), else under a temporary name, and named once whole and flushed.
std::string CopyIntoFolder(int copyFd, const std::string& folder, const std::string& fileName) {
    int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    std::string temporary;
    if (fd < 0) {
        temporary = folder + ".lorvane-part-XXXXXX";
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) return {};
    }
    std::string target;
    if (CopyContent(copyFd, fd, g_blockHook) >= 0 && ::fchmod(fd, 0600) == 0) {
        target = LinkUnderFreeName(temporary.empty() ? DescriptorPath(fd) : temporary, folder, fileName);
    }
    ::close(fd);
    if (!temporary.empty()) ::unlink(temporary.c_str());
    return target;
}

}  // namespace

std::string KeptFolder() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (dataHome != nullptr && *dataHome == '/') {
        base = dataHome;
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) return {};
        base = home + "/.local/share";
    }
    if (base.back() != '/') base += '/';
    return base + "Lorvane/kept/";
}

std::string KeepInKeptFolder(int copyFd, const std::string& fileName) {
    const std::string folder = KeptFolder();
    if (folder.empty() || !MakeFolders(folder)) return {};
    std::string target;
    // On the same disk the copy, already whole and flushed, takes a second
    // name there.
    if (::fchmod(copyFd, 0600) == 0) target = LinkUnderFreeName(DescriptorPath(copyFd), folder, fileName);
    if (target.empty()) target = CopyIntoFolder(copyFd, folder, fileName);
    if (target.empty()) return {};
    if (!SyncFolder(folder)) {
        ::unlink(target.c_str());
        return {};
    }
    return target;
}

std::string KeptNameOf(int fd) {
    const std::string folder = KeptFolder();
    struct stat st {};
    if (folder.empty() || ::fstat(fd, &st) != 0) return {};
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return {};
    std::string name;
    while (const dirent* e = ::readdir(dir)) {
        struct stat entry {};
        // Names that start with a dot are not final (a copy from another
        // disk part-way).
        if (e->d_name[0] != '.' && ::fstatat(::dirfd(dir), e->d_name, &entry, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(entry.st_mode) && entry.st_dev == st.st_dev && entry.st_ino == st.st_ino) {
            name = folder + e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return name;
}

void SetKeptCopyBlockHook(void (*hook)()) { g_blockHook = hook; }

}  // namespace lorvane::platform
