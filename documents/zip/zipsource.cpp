/*
 * Three ZipSource implementations give positioned reads over a caller's istream, over a file
 * descriptor opened here, or over bytes held in memory. Each ReadAt refuses a range that reaches
 * past Size(), and either fills the whole buffer or returns false, which the ZIP reader treats as
 * missing data.
 */
#include "documents/zip/zipsource.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/regularfile.h"

namespace lorvane::documents {
namespace {

class StreamSource final : public ZipSource {
public:
    explicit StreamSource(std::istream& s) : stream_(s) {
        // Clears failure bits left by earlier reads so tellg works; the container is taken to
        // start at the current position, or at 0 when tellg fails, and to reach to the stream's
        // end.
        stream_.clear();
        const std::streamoff start = stream_.tellg();
        base_ = start < 0 ? 0 : start;
        stream_.seekg(0, std::ios::end);
        const std::streamoff end = stream_.tellg();
        size_ = end > base_ ? static_cast<uint64_t>(end - base_) : 0;
        stream_.clear();
        stream_.seekg(base_);
    }
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, char* buffer, size_t count) override {
        // Written as count > size_ - offset, after checking offset, so the sum cannot overflow.
        if (offset > size_ || count > size_ - offset) return false;
        if (count == 0) return true;
        stream_.clear();
        stream_.seekg(base_ + static_cast<std::streamoff>(offset));
        stream_.read(buffer, static_cast<std::streamsize>(count));
        const bool ok = stream_.gcount() == static_cast<std::streamsize>(count);
        // The state is cleared again so a short read does not leave the caller's stream failed;
        // its position stays wherever the read left it.
        stream_.clear();
        return ok;
    }

private:
    std::istream& stream_;
    std::streamoff base_ = 0;
    uint64_t size_ = 0;
};

// Owns one file descriptor; reads with pread so no position is shared.
class FileSource final : public ZipSource {
public:
    FileSource(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~FileSource() override { ::close(fd_); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, char* buffer, size_t count) override {
        if (offset > size_ || count > size_ - offset) return false;
        while (count > 0) {
            const ssize_t got = ::pread(fd_, buffer, count, static_cast<off_t>(offset));
            // An interrupted call is retried; a zero result means the file ended before the size
            // taken at open, so the read fails.
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return false;
            buffer += got;
            count -= static_cast<size_t>(got);
            offset += static_cast<uint64_t>(got);
        }
        return true;
    }

private:
    // Closed once by the destructor, and copying is deleted so the descriptor is never closed
    // twice.
    int fd_;
    uint64_t size_;
};

class MemorySource final : public ZipSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(uint64_t offset, char* buffer, size_t count) override {
        if (offset > bytes_.size() || count > bytes_.size() - offset) return false;
        if (count > 0) std::memcpy(buffer, bytes_.data() + offset, count);
        return true;
    }

private:
    std::string bytes_;
};

}  // namespace

std::unique_ptr<ZipSource> MakeStreamSource(std::istream& stream) { return std::make_unique<StreamSource>(stream); }

std::unique_ptr<ZipSource> MakeFileSource(const std::string& path) {
    uint64_t size = 0;
    const int fd = platform::OpenRegularFile(path, &size);
    // A negative descriptor means OpenRegularFile failed; LoadFromFile then raises EZipError.
    if (fd < 0) return nullptr;
    return std::make_unique<FileSource>(fd, size);
}

std::unique_ptr<ZipSource> MakeMemorySource(std::string bytes) {
    return std::make_unique<MemorySource>(std::move(bytes));
}

}  // namespace lorvane::documents
