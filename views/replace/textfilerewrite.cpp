#include "views/replace/textfilerewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "app/search/filereader.h"

namespace lorvane::views::replace {
namespace {

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
    throw TFileError(std::string(what) + " \"" + path + "\". " + Reason(error));
}

// Closes the descriptor it holds.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now; the error of close() (a delayed write error) counts.
    int Close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// Removes the temporary file unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    ~TempFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }
    void Keep() { path_.clear(); }

private:
    std::string path_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The file a path names, through any symbolic links.
std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) Fail("Cannot create file", path, errno);
    return real.get();
}

}  // namespace

std::string ReadTextFile(const std::string& path) {
    // The search's reader: non-blocking, so that a pipe put in the file's
    // place cannot hang the window, and regular files only.
    const app::search::ReadOnlyFile file(path);
    if (!file.IsOpen()) Fail("Cannot open file", path, errno);
    std::string bytes;
    if (file.ReadAll(bytes)) return bytes;
    const int error = errno;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        Fail("Cannot open file", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    Fail("Cannot read file", path, error != 0 ? error : EIO);
}

void RewriteTextFile(const std::string& path, std::string_view content) {
    const std::string target = RealPath(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) Fail("Cannot create file", path, errno);
    if (!S_ISREG(st.st_mode)) Fail("Cannot create file", path, EINVAL);
    // Renaming would replace a read-only file too; writing it would not.
    if (::access(target.c_str(), W_OK) != 0) Fail("Cannot create file", path, errno);

    const size_t slash = target.rfind('/');
    std::string pattern = target.substr(0, slash + 1) + ".lorvane-XXXXXX";
    const int raw = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (raw < 0) Fail("Cannot create file", path, errno);
    TempFile temp(pattern);
    Fd fd(raw);

    if (!WriteAll(fd.get(), content) || ::fsync(fd.get()) != 0) Fail("Cannot write file", path, errno);
    // The owner is kept where the system allows it; the permissions always.
    if (::fchown(fd.get(), st.st_uid, st.st_gid) != 0) {
        // Another owner cannot be given away by an ordinary user; the file
        // then belongs to whoever replaced text in it.
    }
    if (::fchmod(fd.get(), st.st_mode & 07777) != 0) Fail("Cannot create file", path, errno);
    if (fd.Close() != 0) Fail("Cannot write file", path, errno);
    if (::rename(temp.path().c_str(), target.c_str()) != 0) Fail("Cannot create file", path, errno);
    temp.Keep();
}

}  // namespace lorvane::views::replace
