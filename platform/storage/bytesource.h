// Random-access byte sources under the compound-file reader: a file opened
// read-only, or bytes held in memory (tests, embedded storages).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace lorvane::platform::storage {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Copies up to n bytes from `offset`; returns how many were copied, which
    // is less than n only at the end of the source. Throws StorageError
    // (ReadFailed) on an I/O error.
    virtual size_t ReadAt(uint64_t offset, void* buffer, size_t n) const = 0;
};

// A file opened read-only. Its size is taken once at open: a file that grows
// meanwhile is read up to that size, one that shrinks reads short.
class FileSource : public ByteSource {
public:
    // Throws StorageError (CannotOpen) when the file cannot be opened.
    explicit FileSource(const std::string& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t n) const override;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, void* buffer, size_t n) const override;

private:
    std::string bytes_;
};

}  // namespace lorvane::platform::storage
