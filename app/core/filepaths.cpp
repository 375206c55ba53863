/*
 * Path helpers for the file tree: the user's home folder, the names in an open folder,
 * trailing-slash stripping, base names, and the check that keeps deletion away from the root, the
 * home folder and the folders above it. IsProtectedFolder compares canonical paths component by
 * component against the canonical home folder. It is the only user of HomeFolder.
 */
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "app/core/filetree.h"

namespace lorvane::app::fileops::detail {
namespace {

namespace fs = std::filesystem;

// Takes HOME when it is set and non-empty, else the home entry of the user's password record;
// empty when neither gives one.
std::string HomeFolder() {
    const char* h = std::getenv("HOME");
    if (h != nullptr && *h != '\0') return h;
    if (const passwd* pw = getpwuid(getuid())) {
        if (pw->pw_dir != nullptr) return pw->pw_dir;
    }
    return {};
}

}  // namespace

std::vector<std::string> EntryNames(int dirFd) {
    std::vector<std::string> names;
    // A close-on-exec duplicate, so that closedir closes only the copy and the caller's descriptor
    // stays open.
    const int dup = fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (dup < 0) return names;
    DIR* d = fdopendir(dup);
    if (d == nullptr) {
        close(dup);
        return names;
    }
    // The duplicate shares the read position: start from the top.
    rewinddir(d);
    while (const dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    closedir(d);
    return names;
}

// For example "a//" gives "a", and "//" and "/" both give "/".
std::string StripTrailingSlashes(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

// For example "/a/b/" gives "b", "b" gives "b", and "/" gives an empty name.
std::string BaseName(const std::string& path) {
    const std::string p = StripTrailingSlashes(path);
    if (p == "/") return {};
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

bool IsProtectedFolder(const std::string& path) {
    std::error_code ec;
    const fs::path canon = fs::weakly_canonical(fs::path(path), ec);
    if (ec) return true;  // cannot tell: treat as protected
    if (canon == canon.root_path()) return true;
    const std::string home = HomeFolder();
    if (home.empty()) return false;
    const fs::path homeCanon = fs::weakly_canonical(fs::path(home), ec);
    if (ec) return false;
    // The home folder or a folder above it.
    auto h = homeCanon.begin();
    // True when every component of canon matches the start of home. With home "/home/u", "/home"
    // matches and gives true, "/home/v" fails at "v", and "/home/u/x" runs past home's end and
    // gives false.
    for (auto c = canon.begin(); c != canon.end(); ++c, ++h) {
        if (c->empty()) continue;  // a trailing separator
        if (h == homeCanon.end() || *h != *c) return false;
    }
    return true;
}

}  // namespace lorvane::app::fileops::detail
