#include "app/search/filereader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/descriptorwrite.h"
#include "platform/files/regularfile.h"

namespace lorvane::app::search {
namespace {

// Reads from offset 0 up to `maxCount` bytes or the end of the file into
// the storage that `grow(n)` makes hold n bytes (keeping what was read).
// `size` is the file's size at the open: one byte more than that shows at
// once whether the file grew since.
template <class Grow>
bool ReadFromStart(int fd, uint64_t size, uint64_t maxCount, Grow grow, uint64_t& got) {
    got = 0;
    uint64_t expected = std::min(size, maxCount);
    if (expected > kMaxFileBytes) return false;
    uint64_t room = expected + 1;
    char* data = grow(static_cast<size_t>(room));
    for (;;) {
        if (got == room) {
            if (got >= maxCount) break;
            if (got > kMaxFileBytes) return false;
            room += room / 2 + 4096;
            data = grow(static_cast<size_t>(room));
        }
        const uint64_t want = std::min(room - got, maxCount - got);
        if (want == 0) break;
        const ssize_t r = ::pread(fd, data + got, static_cast<size_t>(want), static_cast<off_t>(got));
        if (r < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (r == 0) break;
        got += static_cast<uint64_t>(r);
    }
    return got <= kMaxFileBytes;
}

}  // namespace

char* ReadBuffer::Reserve(size_t bytes, size_t keep, size_t most) {
    if (bytes <= capacity_) return data_.get();
    size_t grown = capacity_ + capacity_ / 2;
    if (grown > most) grown = most;
    const size_t capacity = std::max(bytes, grown);
    // new char[] leaves the bytes as they are: no zero fill of a buffer that
    // reads overwrite.
    std::unique_ptr<char[]> data(new char[capacity]);
    if (keep > 0) std::memcpy(data.get(), data_.get(), std::min(keep, capacity_));
    data_ = std::move(data);
    capacity_ = capacity;
    return data_.get();
}

void ReadBuffer::Release() {
    data_.reset();
    capacity_ = 0;
}

void ReadBuffer::FileDone(uint64_t fileBytes) {
    if (fileBytes > kKeptBufferBytes) Release();
}

ReadOnlyFile::ReadOnlyFile(const std::string& path) {
    struct stat st {};
    fd_ = platform::OpenRegularFile(path, st);
    if (fd_ < 0) return;
    size_ = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
    mtime_ = static_cast<int64_t>(st.st_mtime);
}

ReadOnlyFile::~ReadOnlyFile() { Close(); }

void ReadOnlyFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

bool ReadOnlyFile::Stat(int64_t& size, int64_t& mtime) const {
    if (fd_ < 0) return false;
    size = static_cast<int64_t>(size_);
    mtime = mtime_;
    return true;
}

bool ReadOnlyFile::ReadAll(std::string& out, uint64_t maxCount) const {
    out.clear();
    if (fd_ < 0) return false;
    uint64_t got = 0;
    const auto grow = [&out](size_t n) {
        out.resize(n);
        return out.data();
    };
    if (!ReadFromStart(fd_, size_, maxCount, grow, got)) {
        out.clear();
        return false;
    }
    out.resize(static_cast<size_t>(got));
    return true;
}

bool ReadOnlyFile::ReadAll(ReadBuffer& buffer, size_t& count, uint64_t maxCount) const {
    count = 0;
    if (fd_ < 0) return false;
    uint64_t got = 0;
    const auto grow = [&buffer, &got](size_t n) { return buffer.Reserve(n, static_cast<size_t>(got)); };
    const bool ok = ReadFromStart(fd_, size_, maxCount, grow, got);
    if (!ok) {
        buffer.FileDone(got);
        return false;
    }
    count = static_cast<size_t>(got);
    return true;
}

bool ReadOnlyFile::ReadLinePieces(size_t pieceBytes, const std::function<bool(std::string_view)>& piece) const {
    ReadBuffer buffer;
    return ReadLinePieces(pieceBytes, buffer, piece);
}

bool ReadOnlyFile::ReadLinePieces(size_t pieceBytes, ReadBuffer& buffer,
                                  const std::function<bool(std::string_view)>& piece) const {
    return LinePieceReader(*this, buffer, pieceBytes).ForEach(piece);
}

bool ReadOnlyFile::ReadAt(char* to, size_t want, uint64_t offset, size_t& got) const {
    got = 0;
    while (got < want) {
        const ssize_t r = ::pread(fd_, to + got, want - got, static_cast<off_t>(offset + got));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return false;
        if (r == 0) break;
        got += static_cast<size_t>(r);
        // A short read that reached the size of the open is the end. A file
        // that said size 0 (those of /proc and /sys) may hold data all the
        // same, handed out a piece per read: only a read of nothing ends it.
        if (got < want && size_ != 0 && offset + got >= size_) break;
    }
    return true;
}

LinePieceReader::~LinePieceReader() { buffer_.FileDone(offset_); }

bool LinePieceReader::Read(size_t most) {
    if (file_.fd_ < 0 || pieceBytes_ == 0) return ok_ = false;
    // No more than the file's size says is left, and one byte more to see
    // its end in the same read; a file that grew is read on a piece at a time.
    const uint64_t size = file_.size_;
    const uint64_t left = offset_ < size ? size - offset_ : 0;
    const size_t want = std::min(left != 0 && left < pieceBytes_ ? static_cast<size_t>(left) + 1 : pieceBytes_, most);
    // A line longer than a piece grows the buffer, never past what the file
    // still holds.
    const size_t room = left != 0 ? held_ + static_cast<size_t>(std::min(left, kMaxFileBytes)) + 1 : SIZE_MAX;
    char* data = buffer_.Reserve(held_ + want, held_, room);
    size_t got = 0;
    if (!file_.ReadAt(data + held_, want, offset_, got)) return ok_ = false;
    held_ += got;
    fresh_ = got;
    offset_ += got;
    end_ = got < want;
    if (offset_ > kMaxFileBytes) return ok_ = false;
    pending_ = true;
    return true;
}

std::string_view LinePieceReader::Head(size_t most) {
    if (offset_ == 0 && !pending_ && most > 0) Read(most);
    if (!ok_) return {};
    return std::string_view(buffer_.Data(), held_);
}

bool LinePieceReader::ForEach(const std::function<bool(std::string_view)>& piece) {
    while (ok_) {
        if (!pending_) {
            if (end_) break;
            if (!Read(SIZE_MAX)) break;
        }
        pending_ = false;
        char* data = buffer_.Data();
        // The piece ends after the last line break read, unless that is a
        // CR whose LF may come with the next read.
        size_t cut = held_;
        if (!end_) {
            const size_t old = held_ - fresh_;
            const void* lf = memrchr(data + old, '\n', fresh_);
            size_t at = 0;
            if (lf != nullptr) at = static_cast<size_t>(static_cast<const char*>(lf) - data) + 1;
            // Only a CR after the last LF can end a later line.
            const size_t from = std::max(at, old);
            const void* cr = memrchr(data + from, '\r', held_ - from);
            if (cr != nullptr) {
                const size_t afterCr = static_cast<size_t>(static_cast<const char*>(cr) - data) + 1;
                if (afterCr < held_) at = std::max(at, afterCr);
            }
            if (at == 0) continue;  // no line has ended yet: read on
            cut = at;
        }
        if (!piece(std::string_view(data, cut))) break;
        std::memmove(data, data + cut, held_ - cut);
        held_ -= cut;
        if (end_) break;
    }
    return ok_;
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
    const bool written = platform::WriteAll(fd, bytes);
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    // The write's reason, not the close's.
    if (!written) errno = error;
    return written && closed;
}

}  // namespace lorvane::app::search
