/*
 * Implements the two byte sources: a file read with positioned reads against the size recorded at
 * open, and a string copied from directly. Both clamp a request to that size first, so a read at
 * or past the end returns 0 and one that crosses it returns only the bytes before it.
 */
#include "platform/storage/bytesource.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/regularfile.h"
#include "platform/storage/storageerror.h"

namespace lorvane::platform::storage {

FileSource::FileSource(const std::string& path) {
    fd_ = platform::OpenRegularFile(path, &size_);
    if (fd_ < 0) {
        // An EINVAL from the open is reported as a file that is not regular; any other errno is
        // given by its system text.
        const std::string reason = errno == EINVAL ? "not a regular file" : std::strerror(errno);
        throw StorageError(StorageErrc::CannotOpen, "Cannot open " + path + ": " + reason);
    }
}

FileSource::~FileSource() {
    if (fd_ >= 0) ::close(fd_);
}

size_t FileSource::ReadAt(uint64_t offset, void* buffer, size_t n) const {
    if (offset >= size_) return 0;
    if (n > size_ - offset) n = static_cast<size_t>(size_ - offset);
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
        // pread may return fewer bytes than asked, so the loop continues from where it stopped.
        const ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            throw StorageError(StorageErrc::ReadFailed, std::string("Read error: ") + std::strerror(errno));
        }
        if (got == 0) break;  // the file shrank since it was opened
        done += static_cast<size_t>(got);
    }
    return done;
}

size_t MemorySource::ReadAt(uint64_t offset, void* buffer, size_t n) const {
    if (offset >= bytes_.size()) return 0;
    if (n > bytes_.size() - offset) n = static_cast<size_t>(bytes_.size() - offset);
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
}

}  // namespace lorvane::platform::storage
