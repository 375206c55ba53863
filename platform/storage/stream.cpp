/*
 * Maps stream offsets onto units of a container. For a regular stream the container is the file;
 * for a small one it is the mini stream, itself a Stream.
 */
#include "platform/storage/stream.h"

#include <algorithm>
#include <cstring>

namespace lorvane::platform::storage {

Stream::Stream(std::shared_ptr<const ByteSource> container, uint32_t unitSize, uint32_t firstUnit,
               std::vector<uint32_t> chain, uint64_t size)
    : container_(std::move(container)),
      unitSize_(unitSize == 0 ? 1 : unitSize),
      firstUnit_(firstUnit),
      chain_(std::move(chain)),
      size_(std::min<uint64_t>(size, static_cast<uint64_t>(chain_.size()) * unitSize_)) {}

size_t Stream::ReadAt(uint64_t offset, void* buffer, size_t n) const {
    if (offset >= size_ || n == 0) return 0;
    if (n > size_ - offset) n = static_cast<size_t>(size_ - offset);
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < n) {
        const uint64_t pos = offset + done;
        const uint64_t unit = pos / unitSize_;
        const uint64_t within = pos % unitSize_;
        // With 512-byte units, offset 700 is unit 1 at 188 bytes in, and the chunk stops at that
        // unit's end, 324 bytes on.
        const size_t chunk = static_cast<size_t>(std::min<uint64_t>(n - done, unitSize_ - within));
        const uint64_t where = (static_cast<uint64_t>(chain_[unit]) + firstUnit_) * unitSize_ + within;
        const size_t got = container_->ReadAt(where, out + done, chunk);
        if (got < chunk) std::memset(out + done + got, 0, chunk - got);
        done += chunk;
    }
    // This is always n after the clamp, because any shortfall was zero-filled.
    return n;
}

size_t Stream::Read(void* buffer, size_t n) {
    const size_t got = ReadAt(position_, buffer, n);
    position_ += got;
    return got;
}

std::string Stream::ReadAll() const {
    std::string bytes(static_cast<size_t>(size_), '\0');
    bytes.resize(ReadAt(0, bytes.data(), bytes.size()));
    return bytes;
}

}  // namespace lorvane::platform::storage
