// Compressed input taken through an InputFn in blocks of 32768 bytes, and an
// LSB-first bit reader over it (the bit order of every PKWARE method).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "archives/codecs/codecio.h"

namespace lorvane::archives::codecs {

class ByteSource {
public:
    static constexpr size_t kBlockSize = 32768;

    explicit ByteSource(const InputFn& input);

    // The next byte, or -1 once the input is used up.
    int Next() {
        if (pos_ == end_ && !Refill()) return -1;
        return block_[pos_++];
    }
    bool Ended() const { return ended_; }

private:
    bool Refill();

    const InputFn& input_;
    std::unique_ptr<uint8_t[]> block_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool ended_ = false;
};

class BitReader {
public:
    explicit BitReader(ByteSource& source) : source_(source) {}

    // `n` (at most 24) bits, least significant first, or -1 when the input
    // ended before all of them came (the bits already taken are lost).
    int32_t Read(unsigned n) {
        if (!Need(n)) return -1;
        const auto v = static_cast<int32_t>(buf_ & ((1u << n) - 1));
        Drop(n);
        return v;
    }
    // Makes at least `n` (at most 25) bits available; false when the input
    // cannot supply them.
    bool Need(unsigned n) {
        while (count_ < n) {
            const int b = source_.Next();
            if (b < 0) return false;
            buf_ |= static_cast<uint32_t>(b) << count_;
            count_ += 8;
        }
        return true;
    }
    // The available bits, zero above Count(); only Need'ed bits are real.
    uint32_t Peek() const { return buf_; }
    unsigned Count() const { return count_; }
    void Drop(unsigned n) {
        buf_ >>= n;
        count_ -= n;
    }
    // Fills the buffer as far as the input allows, up to `n` bits.
    void TopUp(unsigned n) { Need(n); }

private:
    ByteSource& source_;
    uint32_t buf_ = 0;
    unsigned count_ = 0;
};

}  // namespace lorvane::archives::codecs
