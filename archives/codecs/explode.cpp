/*
 * Decodes one imploded member: it reads the Shannon-Fano trees, then for each step one flag bit
 * picks either a literal or a match made of a distance and a length, written into a 32768-byte
 * window that is also the output buffer. Exploder keeps the bit reader, the window and remaining_,
 * the bytes still owed to the stated size, and the loop stops when remaining_ reaches zero. It
 * also stops when input runs out, on a code no tree holds, or when a delivery fails. Symbol, Copy
 * and Flush leave the reason in status_, and Run returns it after writing out what the window
 * holds.
 */
#include "archives/codecs/explode.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "archives/codecs/bytesource.h"
#include "archives/codecs/huffmantable.h"

namespace lorvane::archives::codecs {
namespace {

constexpr size_t kWindowSize = 32768;
constexpr size_t kWindowMask = kWindowSize - 1;

class Exploder {
public:
    // Bit 2 of the flag selects a literal tree and bit 1 the 8 KB dictionary. The window starts
    // zeroed, so a match reaching back before the first byte copies zeros.
    Exploder(const DecodeJob& job, uint16_t flag)
        : job_(job),
          literalTree_((flag & 4) != 0),
          bigDictionary_((flag & 2) != 0),
          source_(job.input),
          bits_(source_),
          window_(new uint8_t[kWindowSize]()),
          remaining_(job.outputSize) {}

    DecodeStatus Run() {
        // The trees come in order: literals (256 symbols, 9-bit root) only when present, then
        // lengths and distances (64 symbols each, 7-bit root).
        if (literalTree_ && !ReadTree(literals_, 256, 9)) return DecodeStatus::BadData;
        if (!ReadTree(lengths_, 64, 7) || !ReadTree(distances_, 64, 7)) return DecodeStatus::BadData;
        // The low distance bits come as plain bits, 7 of them with the big dictionary and 6
        // without; with a literal tree matches start at length 3, else at 2.
        const unsigned lowBits = bigDictionary_ ? 7 : 6;
        const unsigned minLength = literalTree_ ? 3 : 2;
        DecodeStatus status = DecodeStatus::Done;
        while (remaining_ > 0) {
            const int32_t kind = bits_.Read(1);
            if (kind < 0) {
                status = DecodeStatus::InputEnded;
                break;
            }
            if (kind == 1) {
                const int32_t lit = literalTree_ ? Symbol(literals_) : bits_.Read(8);
                if (lit < 0) {
                    status = status_;
                    // A plain 8-bit read fails only for lack of input, whereas a failed Symbol
                    // call has set status_ itself.
                    if (!literalTree_) status = DecodeStatus::InputEnded;
                    break;
                }
                window_[wpos_++] = static_cast<uint8_t>(lit);
                --remaining_;
                // A failed delivery returns at once; Flush has already put its reason in status_.
                if (wpos_ == kWindowSize && !Flush()) return status_;
                continue;
            }
            const int32_t low = bits_.Read(lowBits);
            if (low < 0) {
                status = DecodeStatus::InputEnded;
                break;
            }
            const int32_t dcode = Symbol(distances_);
            if (dcode < 0) {
                status = status_;
                break;
            }
            // Example: big dictionary, dcode 3 and low 5 give 3*128+5+1 = 390. The largest is
            // 63*128+127+1 = 8192, which fits in the window.
            const size_t distance = (static_cast<size_t>(dcode) << lowBits) + static_cast<size_t>(low) + 1;
            const int32_t lcode = Symbol(lengths_);
            if (lcode < 0) {
                status = status_;
                break;
            }
            uint64_t length = static_cast<uint64_t>(lcode) + minLength;
            // Length code 63 takes 8 more bits, so a length reaches 63+3+255 = 321 at most with a
            // literal tree.
            if (lcode == 63) {
                const int32_t more = bits_.Read(8);
                if (more < 0) {
                    status = DecodeStatus::InputEnded;
                    break;
                }
                length += static_cast<uint64_t>(more);
            }
            // The copy is cut to remaining_, so a match never writes past the stated size.
            if (!Copy(distance, std::min(length, remaining_))) return status_;
        }
        // What was decoded is written, however decoding ended.
        if (!Flush()) return status_;
        return status;
    }

private:
    // A tree: a byte giving the list's length minus 1, then bytes of a bit
    // length minus 1 (low 4 bits) and a repeat count minus 1 (high 4 bits).
    bool ReadTree(HuffmanTable& table, size_t symbols, unsigned rootBits) {
        // Example: byte 0x23 gives three symbols of bit length 4. Every length is 1..16, so each
        // symbol gets a code. The runs must fill exactly `symbols` entries and form a complete
        // code, or the member is refused.
        std::array<uint8_t, 256> lengths{};
        const int32_t entries = bits_.Read(8);
        if (entries < 0) return false;
        size_t n = 0;
        for (int32_t i = 0; i <= entries; ++i) {
            const int32_t b = bits_.Read(8);
            if (b < 0) return false;
            const auto length = static_cast<uint8_t>((b & 15) + 1);
            const int count = (b >> 4) + 1;
            // This is checked before filling, so a run cannot write past the `symbols` entries (at
            // most 256).
            if (n + static_cast<size_t>(count) > symbols) return false;
            for (int k = 0; k < count; ++k) lengths[n++] = length;
        }
        return n == symbols && table.Build(lengths.data(), symbols, rootBits) == HuffShape::Complete;
    }

    // A symbol of a tree whose bits arrive complemented; -1 with status_ set.
    int32_t Symbol(const HuffmanTable& table) {
        // Takes up to 16 bits while the input lasts; near its end fewer may come.
        bits_.TopUp(HuffmanTable::kMaxBits);
        const unsigned have = bits_.Count();
        // Complement only the bits that came; missing ones stay zero so a
        // cut-off code is seen as one.
        const uint32_t mask = have >= 32 ? 0xFFFFFFFFu : (1u << have) - 1;
        unsigned used = 0;
        const int sym = table.Decode(~bits_.Peek() & mask, used);
        // A code longer than the bits that came, or no match while fewer than 16 bits are on hand,
        // counts as cut-off input. No match with a full 16 bits is bad data.
        if (used > have || sym < 0) {
            status_ = used > have || bits_.Count() < HuffmanTable::kMaxBits ? DecodeStatus::InputEnded
                                                                            : DecodeStatus::BadData;
            return -1;
        }
        bits_.Drop(used);
        return sym;
    }

    bool Copy(size_t distance, uint64_t length) {
        while (length > 0) {
            // The source wraps around the window. The chunk is cut both at the window's end, where
            // Flush empties it, and at the source's end, so neither side runs past the buffer.
            const size_t src = (wpos_ - distance) & kWindowMask;
            size_t chunk = static_cast<size_t>(std::min<uint64_t>(length, kWindowSize - wpos_));
            chunk = std::min(chunk, kWindowSize - src);
            uint8_t* w = window_.get();
            // An overlapping copy goes forward byte by byte so recent bytes repeat: distance 1 at
            // wpos_ 10 writes w[9] again and again. In every other case the regions either do not
            // meet or the source lies ahead, and memmove gives the same bytes.
            if (src < wpos_ && distance < chunk) {
                for (size_t i = 0; i < chunk; ++i) w[wpos_ + i] = w[src + i];
            } else {
                std::memmove(w + wpos_, w + src, chunk);
            }
            wpos_ += chunk;
            remaining_ -= chunk;
            length -= chunk;
            if (wpos_ == kWindowSize && !Flush()) return false;
        }
        return true;
    }

    // Writes the window's bytes and restarts it at 0; the bytes stay behind as history for matches
    // that reach back across the wrap.
    bool Flush() {
        if (wpos_ == 0) return true;
        const size_t n = wpos_;
        wpos_ = 0;
        const DecodeStatus s = DeliverBlock(job_, window_.get(), n);
        if (s == DecodeStatus::Done) return true;
        status_ = s;
        return false;
    }

    const DecodeJob& job_;
    const bool literalTree_;
    const bool bigDictionary_;
    ByteSource source_;
    BitReader bits_;
    std::unique_ptr<uint8_t[]> window_;
    size_t wpos_ = 0;
    uint64_t remaining_;
    DecodeStatus status_ = DecodeStatus::Done;
    HuffmanTable literals_, lengths_, distances_;
};

}  // namespace

// One Exploder, with its own buffers and tables, per member.
DecodeStatus Explode(const DecodeJob& job, uint16_t flag) {
    Exploder exploder(job, flag);
    return exploder.Run();
}

}  // namespace lorvane::archives::codecs
