/*
 * Stream classes with int counts, built on a base TStream32 whose Size, CopyFrom and ReadFully use
 * only the virtual Read, Write and Seek. THandleStream32 works on a file descriptor, retries calls
 * interrupted by EINTR, and keeps the failing errno in lastError_. TFileStream32 opens only
 * regular files and owns its descriptor, and TMemoryStream32 grows a byte vector. A Read of 0
 * means both end of data and failure, so callers tell them apart by lastError_.
 */
#include "archives/core/streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace lorvane::archives {

int64_t TStream32::Size() {
    // The current position is saved, a seek to the end gives the length, and the position is
    // restored; when the first seek fails the stream is left at its end.
    const int64_t pos = Seek(0, soFromCurrent);
    const int64_t end = Seek(0, soFromEnd);
    if (pos >= 0) Seek(pos, soFromBeginning);
    return end;
}

// The base class cannot resize, so it throws not_supported; the handle and memory streams override
// this.
void TStream32::SetSize(int64_t) { throw std::system_error(std::make_error_code(std::errc::not_supported)); }

int64_t TStream32::CopyFrom(TStream32& source, int64_t count) {
    // A count of zero or less means the whole source from its start.
    if (count <= 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    // The buffer holds one chunk of at most 64 KiB.
    std::vector<uint8_t> buffer(static_cast<size_t>(std::min<int64_t>(count, 65536)) + 1);
    int64_t copied = 0;
    while (copied < count) {
        const int want = static_cast<int>(std::min<int64_t>(count - copied, 65536));
        const int got = source.Read(buffer.data(), want);
        if (got <= 0) break;
        const int put = Write(buffer.data(), got);
        if (put > 0) copied += put;
        // A short write ends the copy and only bytes actually written are counted: 100 read and 60
        // written adds 60 and stops.
        if (put != got) break;
    }
    return copied;
}

int TStream32::ReadFully(void* buffer, int count) {
    int done = 0;
    auto* p = static_cast<uint8_t*>(buffer);
    while (done < count) {
        const int got = Read(p + done, count - done);
        // The loop stops at end of data or on failure, so the result can be less than count.
        if (got <= 0) break;
        done += got;
    }
    return done;
}

int THandleStream32::Read(void* buffer, int count) {
    lastError_ = 0;
    if (handle_ < 0 || count <= 0) return 0;
    for (;;) {
        const ssize_t n = ::read(handle_, buffer, static_cast<size_t>(count));
        // A return of 0 is end of file, and lastError_ stays 0.
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        lastError_ = errno;
        return 0;
    }
}

int THandleStream32::Write(const void* buffer, int count) {
    lastError_ = 0;
    // A closed handle reports EBADF here, while Read leaves lastError_ at 0.
    if (handle_ < 0) lastError_ = EBADF;
    if (handle_ < 0 || count <= 0) return 0;
    const auto* p = static_cast<const uint8_t*>(buffer);
    int done = 0;
    while (done < count) {
        const ssize_t n = ::write(handle_, p + done, static_cast<size_t>(count - done));
        if (n > 0) {
            done += static_cast<int>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // A write that accepts zero bytes is reported as ENOSPC.
        lastError_ = n < 0 ? errno : ENOSPC;
        break;
    }
    return done;
}

int64_t THandleStream32::Seek(int64_t offset, int origin) {
    if (handle_ < 0) return -1;
    const int whence = origin == soFromCurrent ? SEEK_CUR : origin == soFromEnd ? SEEK_END : SEEK_SET;
    const off_t r = ::lseek(handle_, static_cast<off_t>(offset), whence);
    // A failing lseek returns -1, which the caller receives unchanged.
    if (r < 0) lastError_ = errno;
    return static_cast<int64_t>(r);
}

void THandleStream32::SetSize(int64_t newSize) {
    // The seek comes first, so the position ends at newSize; the exception carries the errno of
    // whichever call failed.
    if (Seek(newSize, soFromBeginning) < 0 || ::ftruncate(handle_, static_cast<off_t>(newSize)) != 0)
        throw std::system_error(errno, std::generic_category(), "SetSize");
}

TFileStream32::TFileStream32(const std::string& fileName, int mode) : THandleStream32(-1) {
    int flags = O_CLOEXEC | O_NONBLOCK;
    if (mode == fmCreate) {
        // fmCreate truncates the file and, through O_NOFOLLOW, refuses a final component that is a
        // symbolic link.
        flags |= O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW;
    } else {
        // The low two bits select the access; any value other than write or read-write opens
        // read-only.
        const int access = mode & 0x3;
        flags |= access == fmOpenWrite ? O_WRONLY : access == fmOpenReadWrite ? O_RDWR : O_RDONLY;
    }
    int fd;
    do {
        fd = ::open(fileName.c_str(), flags, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        lastError_ = errno;
        return;
    }
    struct stat st {};
    // A folder, device or pipe is closed again, and the stream stays invalid with EINVAL.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        lastError_ = EINVAL;
        ::close(fd);
        return;
    }
    // Non-blocking was only there so a pipe could not stall the open.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // handle_ is set only after every check passes; a failed open leaves -1 and lastError_,
    // without throwing.
    handle_ = fd;
}

TFileStream32::~TFileStream32() {
    if (handle_ >= 0) ::close(handle_);
}

std::unique_ptr<TFileStream32> TFileStream32::Adopt(int fd) {
    // The new stream owns fd and closes it when destroyed.
    std::unique_ptr<TFileStream32> s(new TFileStream32());
    s->handle_ = fd;
    return s;
}

bool TFileStream32::Close() {
    if (handle_ < 0) return true;
    const int r = ::close(handle_);
    // The handle is cleared even when close fails, so the descriptor is never closed twice; EINTR
    // counts as success.
    handle_ = -1;
    if (r != 0 && errno != EINTR) {
        lastError_ = errno;
        return false;
    }
    return true;
}

int TMemoryStream32::Read(void* buffer, int count) {
    // A position at or beyond the data, which Seek allows, reads nothing.
    if (count <= 0 || pos_ >= static_cast<int64_t>(data_.size())) return 0;
    const auto n = static_cast<int>(std::min<int64_t>(count, static_cast<int64_t>(data_.size()) - pos_));
    std::memcpy(buffer, data_.data() + pos_, static_cast<size_t>(n));
    pos_ += n;
    return n;
}

int TMemoryStream32::Write(const void* buffer, int count) {
    // Past 2 GB a memory stream is a mistake, not a member to hold.
    if (count <= 0 || pos_ > (int64_t{1} << 31)) return 0;
    const auto end = static_cast<size_t>(pos_) + static_cast<size_t>(count);
    // Writing past the end grows the vector and zero-fills any gap: at position 10 over 4 bytes,
    // writing 2 leaves 12 bytes with 6 zeros.
    if (end > data_.size()) data_.resize(end);
    std::memcpy(data_.data() + pos_, buffer, static_cast<size_t>(count));
    pos_ = static_cast<int64_t>(end);
    return count;
}

int64_t TMemoryStream32::Seek(int64_t offset, int origin) {
    const int64_t base = origin == soFromCurrent ? pos_ : origin == soFromEnd ? static_cast<int64_t>(data_.size()) : 0;
    const int64_t target = base + offset;
    // A negative target leaves the position unchanged and returns -1.
    if (target < 0) return -1;
    pos_ = target;
    return pos_;
}

void TMemoryStream32::SetSize(int64_t newSize) {
    if (newSize < 0) throw std::system_error(std::make_error_code(std::errc::invalid_argument));
    data_.resize(static_cast<size_t>(newSize));
    // After a resize the position sits at the new end.
    pos_ = newSize;
}

void ReadFixedString(TStream32& stream, int64_t& position, int length, std::string& s) {
    // Lengths are kept to 0..65536; s always gets that length, zero-filled where nothing was read.
    length = std::clamp(length, 0, 65536);
    s.assign(static_cast<size_t>(length), '\0');
    if (stream.Seek(position, soFromBeginning) == position && length > 0) stream.ReadFully(s.data(), length);
    // The position advances by length even when the seek fails or the read is short, so the caller
    // always moves past the field.
    position += length;
}

}  // namespace lorvane::archives
