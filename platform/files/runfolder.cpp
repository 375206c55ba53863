#include "platform/files/runfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace lorvane::platform {

std::string SystemTempFolder() {
    const char* t = std::getenv("TMPDIR");
    std::string dir = (t != nullptr && *t != '\0') ? t : "/tmp";
    if (dir.back() != '/') dir += '/';
    return dir;
}

RunFolder::RunFolder(const std::string& parent) {
    std::string base = parent.empty() ? SystemTempFolder() : parent;
    if (base.back() != '/') base += '/';
    std::string templ = base + "lorvane-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
        throw std::runtime_error("Cannot create the temporary folder in " + base);
    }
    path_ = std::string(buf.data()) + "/";
}

RunFolder::~RunFolder() {
    struct stat st {};
    if (::lstat((path_ + kKeepMarker).c_str(), &st) == 0) return;
    std::error_code ec;
    // remove_all never follows symbolic links: a link inside is removed, not
    // what it points to.
    std::filesystem::remove_all(std::filesystem::path(path_), ec);
}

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
