/*
 * Refills the source's one block from its InputFn; a zero answer, or no InputFn at all, ends the
 * input for good.
 */
#include "archives/codecs/bytesource.h"

namespace lorvane::archives::codecs {

ByteSource::ByteSource(const InputFn& input) : input_(input), block_(new uint8_t[kBlockSize]) {}

bool ByteSource::Refill() {
    if (ended_) return false;
    const size_t got = input_ ? input_(block_.get(), kBlockSize) : 0;
    pos_ = 0;
    // Clamped so an over-reporting InputFn cannot push end_ past the block.
    end_ = got > kBlockSize ? kBlockSize : got;
    if (end_ == 0) ended_ = true;
    return end_ > 0;
}

}  // namespace lorvane::archives::codecs
