#include "filereader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "files/regularfile.h"

namespace search {

ReadOnlyFile::ReadOnlyFile(const std::string& path) {
    fd_ = platform::OpenRegularFile(path);
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

void ReadOnlyFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool ReadOnlyFile::Stat(int64_t& size, int64_t& mtime) const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0) return false;
    size = static_cast<int64_t>(st.st_size);
    mtime = static_cast<int64_t>(st.st_mtime);
    return true;
}

bool ReadOnlyFile::ReadAll(std::string& out, uint64_t maxCount) const {
    out.clear();
    if (fd_ < 0) return false;
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return false;
    uint64_t expected = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    if (expected > maxCount) expected = maxCount;
    if (expected > kMaxFileBytes) return false;
    // One byte more than expected shows at once whether the file grew.
    out.resize(static_cast<size_t>(expected) + 1);
    uint64_t got = 0;
    for (;;) {
        if (got == out.size()) {
            if (got >= maxCount) break;
            if (got > kMaxFileBytes) {
                out.clear();
                return false;
            }
            out.resize(out.size() + out.size() / 2 + 4096);
        }
        uint64_t want = out.size() - got;
        if (want > maxCount - got) want = maxCount - got;
        if (want == 0) break;
        const ssize_t r = ::pread(fd_, out.data() + got, static_cast<size_t>(want), static_cast<off_t>(got));
        if (r < 0) {
            if (errno == EINTR) continue;
            out.clear();
            return false;
        }
        if (r == 0) break;
        got += static_cast<uint64_t>(r);
    }
    if (got > kMaxFileBytes) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(got));
    return true;
}

std::string ReadOnlyFile::ReadHead(size_t count) const {
    std::string out(count, '\0');
    size_t got = 0;
    while (fd_ >= 0 && got < count) {
        const ssize_t r = ::pread(fd_, out.data() + got, count - got, static_cast<off_t>(got));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += static_cast<size_t>(r);
    }
    out.resize(got);
    return out;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        const ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            ok = false;
            break;
        }
        done += static_cast<size_t>(w);
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace search
