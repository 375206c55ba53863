// One stream of a compound file: a byte source laid over a chain of sectors
// (or of mini sectors inside the mini stream), with a read cursor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/bytesource.h"

namespace lorvane::platform::storage {

class Stream : public ByteSource {
public:
    // An empty stream.
    Stream() = default;
    // `container` holds the units; unit k of the chain lies at byte
    // (chain[k] + firstUnit) * unitSize of it. `size` must not exceed what
    // the chain holds (the compound-file reader clamps it).
    Stream(std::shared_ptr<const ByteSource> container, uint32_t unitSize, uint32_t firstUnit,
           std::vector<uint32_t> chain, uint64_t size);

    uint64_t Size() const override { return size_; }
    // Bytes that the container lacks (a file whose last sector is cut short)
    // read as zeros.
    size_t ReadAt(uint64_t offset, void* buffer, size_t n) const override;

    uint64_t Position() const { return position_; }
    // Any position is allowed; reads past the end return 0 bytes.
    void Seek(uint64_t position) { position_ = position; }
    size_t Read(void* buffer, size_t n);

    // The whole content (Size() is bounded by the file, so this is too).
    std::string ReadAll() const;

private:
    std::shared_ptr<const ByteSource> container_;
    uint32_t unitSize_ = 1;
    uint32_t firstUnit_ = 0;
    std::vector<uint32_t> chain_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;
};

}  // namespace lorvane::platform::storage
