#include "volumelookup.h"

#include <dirent.h>
#include <sys/stat.h>

namespace arc {
namespace {

bool SameIgnoringAsciiCase(const char* a, const std::string& b) {
    size_t i = 0;
    for (; a[i] && i < b.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return a[i] == '\0' && i == b.size();
}

bool IsRegularFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Closes a directory stream when it goes.
class DirectoryReader {
public:
    explicit DirectoryReader(const std::string& path) : dir_(::opendir(path.empty() ? "." : path.c_str())) {}
    ~DirectoryReader() {
        if (dir_) ::closedir(dir_);
    }
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;
    struct dirent* Next() { return dir_ ? ::readdir(dir_) : nullptr; }

private:
    DIR* dir_;
};

}  // namespace

std::string ResolveVolumeName(const std::string& folder, const std::string& name) {
    std::string base = name;
    size_t sep = base.find_last_of("/\\");
    if (sep != std::string::npos) base = base.substr(sep + 1);
    if (base.empty() || base == "." || base == "..") return std::string();
    if (IsRegularFile(folder + base)) return folder + base;
    DirectoryReader dir(folder);
    while (struct dirent* entry = dir.Next()) {
        if (SameIgnoringAsciiCase(entry->d_name, base) && IsRegularFile(folder + entry->d_name))
            return folder + entry->d_name;
    }
    return folder + base;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace arc
