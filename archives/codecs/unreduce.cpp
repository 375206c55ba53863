/*
 * Decodes ZIP reduce data. Decode first reads a follower set for each byte value, from 255 down to
 * 0. It then reads symbols whose coding depends on the set of the byte decoded before, and runs
 * each byte through a DLE state machine that emits literals or copies from a 4096-byte circular
 * window. ByteSource feeds BitReader, and every output byte passes through PutWindowByte into
 * BlockOutput and then the window. Run wraps Decode and flushes what was produced, whatever the
 * status.
 */
#include "archives/codecs/unreduce.h"

#include <array>
#include <memory>

#include "archives/codecs/blockoutput.h"
#include "archives/codecs/bytesource.h"

namespace lorvane::archives::codecs {
namespace {

// The largest distance, 4096 at factor 4 with v and the distance byte both 255, masks to the byte
// about to be overwritten.
constexpr size_t kWindowSize = 4096;
constexpr size_t kMaxFollowers = 32;
constexpr uint8_t kDle = 144;

struct FollowerSet {
    uint8_t length = 0;
    std::array<uint8_t, kMaxFollowers> bytes{};
};

// Bits of a follower index for a set of n followers.
unsigned IndexBits(unsigned n) {
    // Enough bits to index n entries: 5 followers take 3 bits, 32 take 5. The only call is for a
    // non-empty set.
    if (n <= 2) return 1;
    if (n <= 4) return 2;
    if (n <= 8) return 3;
    if (n <= 16) return 4;
    if (n <= 32) return 5;
    return 6;
}

class Unreducer {
public:
    Unreducer(const DecodeJob& job, int factor)
        : factor_(static_cast<unsigned>(factor)),
          source_(job.input),
          bits_(source_),
          out_(job),
          sets_(new FollowerSet[256]),
          window_(new uint8_t[kWindowSize]()) {}

    DecodeStatus Run() {
        DecodeStatus status = Decode();
        if (status != DecodeStatus::OutputFailed && status != DecodeStatus::Cancelled && !out_.Flush())
            status = out_.Status();
        return status;
    }

private:
    DecodeStatus Decode() {
        for (int value = 255; value >= 0; --value) {
            const int32_t n = bits_.Read(6);
            if (n < 0) return DecodeStatus::InputEnded;
            // Six bits allow up to 63, but a set holds at most 32.
            if (static_cast<size_t>(n) > kMaxFollowers) return DecodeStatus::BadData;
            FollowerSet& set = sets_[static_cast<size_t>(value)];
            set.length = static_cast<uint8_t>(n);
            for (int32_t i = 0; i < n; ++i) {
                const int32_t b = bits_.Read(8);
                if (b < 0) return DecodeStatus::InputEnded;
                set.bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(b);
            }
        }
        const uint32_t lengthMask = 0xFFu >> factor_;  // 127, 63, 31, 15
        unsigned state = 0;
        uint32_t v = 0;
        uint32_t length = 0;
        uint8_t last = 0;
        while (!out_.Full()) {
            const FollowerSet& set = sets_[last];
            int32_t y;
            // A byte with no followers is always followed by a plain 8-bit literal; otherwise one
            // flag bit picks a literal (1) or a follower index (0).
            if (set.length == 0) {
                y = bits_.Read(8);
            } else {
                const int32_t literal = bits_.Read(1);
                if (literal < 0) return DecodeStatus::InputEnded;
                if (literal == 1) {
                    y = bits_.Read(8);
                } else {
                    const int32_t index = bits_.Read(IndexBits(set.length));
                    if (index < 0) return DecodeStatus::InputEnded;
                    if (index >= set.length) return DecodeStatus::BadData;
                    y = set.bytes[static_cast<size_t>(index)];
                }
            }
            if (y < 0) return DecodeStatus::InputEnded;
            const auto c = static_cast<uint8_t>(y);
            switch (state) {
                case 0:
                    // State 0 passes bytes through. DLE moves to state 1, where 0 means a literal
                    // 144 and anything else starts a copy: its low bits are the length, its high
                    // bits the distance's upper part.
                    if (c == kDle) {
                        state = 1;
                    } else if (!PutWindowByte(c)) {
                        return out_.Status();
                    }
                    break;
                case 1:
                    if (c == 0) {
                        if (!PutWindowByte(kDle)) return out_.Status();
                        state = 0;
                    } else {
                        v = c;
                        length = v & lengthMask;
                        // A length field of all ones takes the next byte added to it: at factor 4,
                        // v = 0x3F gives 15, and a following 10 makes 25, so 28 bytes are copied.
                        state = length == lengthMask ? 2 : 3;
                    }
                    break;
                case 2:
                    length += c;
                    state = 3;
                    break;
                default: {
                    // The high factor bits of v form the distance's upper byte, plus one: factor 1
                    // with v = 0x85 and c = 0x10 gives 256 + 16 + 1 = 273, and length 5 copies 8
                    // bytes.
                    const size_t distance = ((v >> (8 - factor_)) << 8) + c + 1;
                    size_t from = (wpos_ + kWindowSize - distance) & (kWindowSize - 1);
                    // Copying byte by byte lets a distance shorter than the length repeat bytes
                    // just written; a distance before the first output reads the window's initial
                    // zeros.
                    for (uint32_t k = 0; k < length + 3; ++k) {
                        if (!PutWindowByte(window_[from])) return out_.Status();
                        from = (from + 1) & (kWindowSize - 1);
                    }
                    state = 0;
                    break;
                }
            }
            // The follower context is the decoded code byte, DLE and copy parameters included, not
            // the last byte written.
            last = c;
        }
        return DecodeStatus::Done;
    }

    bool PutWindowByte(uint8_t b) {
        if (!out_.Put(b)) return false;
        window_[wpos_] = b;
        wpos_ = (wpos_ + 1) & (kWindowSize - 1);
        return true;
    }

    const unsigned factor_;
    ByteSource source_;
    BitReader bits_;
    BlockOutput out_;
    std::unique_ptr<FollowerSet[]> sets_;
    std::unique_ptr<uint8_t[]> window_;
    size_t wpos_ = 0;
};

}  // namespace

DecodeStatus Unreduce(const DecodeJob& job, int factor) {
    if (factor < 1 || factor > 4) return DecodeStatus::BadData;
    // An empty member reads no input, so the follower sets are never checked.
    if (job.outputSize == 0) return DecodeStatus::Done;
    Unreducer unreducer(job, factor);
    return unreducer.Run();
}

}  // namespace lorvane::archives::codecs
