#include "views/replace/keptcopy.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/files/descriptorwrite.h"

namespace lorvane::views::replace {
namespace {

// Leaves room in a name of at most 255 bytes for the time and the suffix.
constexpr size_t kMaxStem = 200;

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

void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// "name.20261215-024930-XXXXXX.ext": the extension stays last, so that the
// copy still opens with the file's program.
std::string NameTemplate(const std::string& fileName, size_t& suffixLength) {
    const size_t dot = fileName.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > 0 && fileName.size() - dot <= 16;
    std::string stem = hasExtension ? fileName.substr(0, dot) : fileName;
    const std::string extension = hasExtension ? fileName.substr(dot) : std::string();
    if (stem.size() > kMaxStem) stem.resize(kMaxStem);
    const std::time_t now = std::time(nullptr);
    struct tm local {};
    char stamp[32] = "";
    if (::localtime_r(&now, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    suffixLength = extension.size();
    return stem + "." + stamp + "-XXXXXX" + extension;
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

std::string MoveToKeptFolder(const std::string& copyPath, int copyFd, const std::string& fileName) {
    const std::string folder = KeptFolder();
    if (folder.empty() || !MakeFolders(folder)) return {};
    size_t suffixLength = 0;
    std::string target = folder + NameTemplate(fileName, suffixLength);
    // A file of our own holds the unique name until the copy takes it.
    const int fd = ::mkostemps(target.data(), static_cast<int>(suffixLength), O_CLOEXEC);
    if (fd < 0) return {};
    if (::rename(copyPath.c_str(), target.c_str()) == 0) {
        ::close(fd);
        ::chmod(target.c_str(), 0600);
        SyncFolder(folder);
        return target;
    }
    // Another file system: the new copy must be whole on the disk before
    // the old one goes.
    const bool whole = platform::CopyContent(copyFd, fd) >= 0 && ::fchmod(fd, 0600) == 0;
    if (::close(fd) != 0 || !whole) {
        ::unlink(target.c_str());
        return {};
    }
    SyncFolder(folder);
    ::unlink(copyPath.c_str());
    return target;
}

}  // namespace lorvane::views::replace
