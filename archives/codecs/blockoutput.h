// The 32768-byte output buffer of unshrink and unreduce: bytes collect here
// and go out whenever it is full, and once more when the member ends.
// Bytes past the member's stated size are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "archives/codecs/codecio.h"

namespace lorvane::archives::codecs {

class BlockOutput {
public:
    static constexpr size_t kBlockSize = 32768;

    explicit BlockOutput(const DecodeJob& job)
        : job_(job), buffer_(new uint8_t[kBlockSize]), remaining_(job.outputSize) {}

    // False when the byte cannot be taken: the stated size was reached, or
    // writing the full buffer failed or was cancelled (see Status()).
    bool Put(uint8_t byte) {
        if (remaining_ == 0) {
            status_ = DecodeStatus::Done;
            return false;
        }
        buffer_[fill_++] = byte;
        --remaining_;
        return fill_ < kBlockSize || Flush();
    }
    bool Full() const { return remaining_ == 0; }
    // Writes what the buffer holds.
    bool Flush() {
        if (fill_ == 0) return true;
        const size_t n = fill_;
        fill_ = 0;
        const DecodeStatus s = DeliverBlock(job_, buffer_.get(), n);
        if (s == DecodeStatus::Done) return true;
        status_ = s;
        return false;
    }
    // Why Put or Flush answered false.
    DecodeStatus Status() const { return status_; }

private:
    const DecodeJob& job_;
    std::unique_ptr<uint8_t[]> buffer_;
    size_t fill_ = 0;
    uint64_t remaining_;
    DecodeStatus status_ = DecodeStatus::Done;
};

}  // namespace lorvane::archives::codecs
