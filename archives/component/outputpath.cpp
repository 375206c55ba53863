/*
 * Turns stored member names into folder and file components and creates them below the extraction
 * root through directory descriptors. SplitMemberName cleans a stored name into components.
 * RelativeComponents checks a built path against the root and splits it again. CreateContainedFile
 * and ForceContainedFolders then walk those components with OpenFolders, which opens each folder
 * with O_NOFOLLOW relative to the one before it.
 */
#include "archives/component/outputpath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "archives/core/paths.h"

namespace lorvane::archives {
namespace {

bool IsSep(char c) { return c == '/' || c == '\\'; }
bool IsDotOrEmpty(std::string_view c) { return c.empty() || c == "." || c == ".."; }

// Closes a descriptor when the scope ends; -1 holds nothing.
class TFd {
public:
    explicit TFd(int fd = -1) : fd_(fd) {}
    ~TFd() {
        if (fd_ >= 0) ::close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// Opens root, then each folder of `folders` below it (made when missing),
// never following a link. The last folder's descriptor, or -1.
int OpenFolders(const std::string& root, const std::vector<std::string>& folders) {
    // Only the root itself is made by path; everything below it is made relative to its
    // descriptor.
    if (!ForceDirectories(root)) return -1;
    TFd dir(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) return -1;
    for (const std::string& f : folders) {
        // An existing entry is accepted here; the openat below then fails unless it is a real
        // folder, since O_DIRECTORY and O_NOFOLLOW refuse files and links.
        if (::mkdirat(dir.get(), f.c_str(), 0777) != 0 && errno != EEXIST) return -1;
        const int next = ::openat(dir.get(), f.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) return -1;
        dir.reset(next);
    }
    // The caller receives the descriptor and must close it.
    return dir.release();
}

}  // namespace

TMemberPath SplitMemberName(std::string_view name) {
    // The drive prefix is stripped only at the very start, so "a:b" becomes "b" while "x/C:y"
    // keeps its "C:y" component.
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        name.remove_prefix(2);
    std::vector<std::string_view> parts;
    size_t start = 0;
    // The index runs one past the end so the last component is pushed too: "a//b/" gives "a", "",
    // "b", "".
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || IsSep(name[i])) {
            parts.push_back(name.substr(start, i - start));
            start = i + 1;
        }
    }
    TMemberPath r;
    // Every part but the last is a folder, so "../x/./y.txt" keeps folders {x} and file "y.txt".
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        if (!IsDotOrEmpty(parts[i])) r.folders.emplace_back(parts[i]);
    // parts always holds at least one entry, so back() is valid; an empty name gives an empty
    // result.
    if (!IsDotOrEmpty(parts.back())) r.file = std::string(parts.back());
    return r;
}

bool RelativeComponents(const std::string& root, const std::string& path, std::vector<std::string>& parts) {
    parts.clear();
    // The root must end with '/', so a root of "/out/" does not also accept "/outside/x".
    if (root.empty() || root.back() != '/' || path.compare(0, root.size(), root) != 0) return false;
    const std::string rest = path.substr(root.size());
    size_t start = 0;
    for (size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || rest[i] == '/') {
            const std::string c = rest.substr(start, i - start);
            start = i + 1;
            // Only a trailing separator may leave an empty component; "a//b" or "a/../b" is
            // refused rather than cleaned.
            if (c.empty() && i == rest.size()) break;  // a closing '/'
            if (IsDotOrEmpty(c)) return false;
            parts.push_back(c);
        }
    }
    return true;
}

int CreateContainedFile(const std::string& root, const std::string& path) {
    std::vector<std::string> parts;
    // A path that ends in '/' names a folder, not a file, and is refused.
    if (!RelativeComponents(root, path, parts) || parts.empty() || path.back() == '/') return -1;
    const std::string leaf = parts.back();
    parts.pop_back();
    TFd dir(OpenFolders(root, parts));
    if (dir.get() < 0) return -1;
    struct stat st {};
    // The leaf is examined without following it: a folder there is an error, while a file or link
    // is unlinked so the new file never writes through it.
    if (::fstatat(dir.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) {
            errno = EISDIR;
            return -1;
        }
        if (::unlinkat(dir.get(), leaf.c_str(), 0) != 0) return -1;
    }
    // O_EXCL with O_NOFOLLOW fails if anything reappeared at the leaf after the unlink, instead of
    // opening it.
    return ::openat(dir.get(), leaf.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

bool ForceContainedFolders(const std::string& root, const std::string& path) {
    std::vector<std::string> parts;
    if (!RelativeComponents(root, path, parts)) return false;
    // The descriptor only proves that the last folder opened; TFd closes it right away.
    TFd dir(OpenFolders(root, parts));
    return dir.get() >= 0;
}

}  // namespace lorvane::archives
