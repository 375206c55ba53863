#include "storage/bytesource.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "storage/storageerror.h"

namespace storage {

FileSource::FileSource(const std::string& path) {
    // Non-blocking, so that opening a FIFO or device cannot hang; anything
    // but a regular file is refused below.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        throw StorageError(StorageErrc::CannotOpen, "Cannot open " + path + ": " + std::strerror(errno));
    }
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd_);
        fd_ = -1;
        throw StorageError(StorageErrc::CannotOpen, "Cannot open " + path + ": not a regular file");
    }
    size_ = static_cast<uint64_t>(st.st_size);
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

}  // namespace storage
