#include "app/search/filereader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/regularfile.h"

namespace lorvane::app::search {

ReadOnlyFile::ReadOnlyFile(const std::string& path) { fd_ = platform::OpenRegularFile(path); }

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

bool ReadOnlyFile::ReadLinePieces(size_t pieceBytes, const std::function<bool(std::string_view)>& piece) const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode) || pieceBytes == 0) return false;
    std::string buffer;
    uint64_t offset = 0;
    for (bool end = false; !end;) {
        const size_t old = buffer.size();
        buffer.resize(old + pieceBytes);
        size_t got = 0;
        while (got < pieceBytes) {
            const ssize_t r =
                ::pread(fd_, buffer.data() + old + got, pieceBytes - got, static_cast<off_t>(offset + got));
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) return false;
            if (r == 0) break;
            got += static_cast<size_t>(r);
        }
        buffer.resize(old + got);
        offset += got;
        end = got < pieceBytes;
        if (offset > kMaxFileBytes) return false;
        // The piece ends after the last line break read, unless that is a
        // CR whose LF may come with the next read.
        size_t cut = buffer.size();
        if (!end) {
            const char* base = buffer.data();
            const void* lf = memrchr(base + old, '\n', got);
            const void* cr = memrchr(base + old, '\r', got);
            size_t at = 0;
            if (lf != nullptr) at = static_cast<size_t>(static_cast<const char*>(lf) - base) + 1;
            if (cr != nullptr) {
                const size_t afterCr = static_cast<size_t>(static_cast<const char*>(cr) - base) + 1;
                if (afterCr < buffer.size()) at = std::max(at, afterCr);
            }
            if (at == 0) continue;  // no line has ended yet: read on
            cut = at;
        }
        if (!piece(std::string_view(buffer).substr(0, cut))) return true;
        buffer.erase(0, cut);
    }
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

}  // namespace lorvane::app::search
