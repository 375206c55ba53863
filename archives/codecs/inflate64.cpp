/*
 * Inflates one Deflate or Deflate64 member. Run reads each block's 3-bit header and hands the
 * block to Stored, Fixed or Dynamic, and the last two decode symbols through Codes. Each block
 * reader answers a Step, and Stop means status_ holds the reason. Compressed bytes come in
 * 32768-byte blocks into a 64-bit bit buffer. Decoded bytes go into a zero-filled 65536-byte
 * window that doubles as the output buffer; it is written whenever it fills and once more by
 * Finish. remaining_ counts the bytes still owed to the stated size, and reaching zero ends
 * decoding as Done, even in mid-block.
 */
#include "archives/codecs/inflate64.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include "archives/codecs/huffmantable.h"

namespace lorvane::archives::codecs {
namespace {

// 65536 bytes covers Deflate64's longest distance, while plain Deflate reaches back only half as
// far.
constexpr size_t kWindowSize = 65536;
constexpr size_t kWindowMask = kWindowSize - 1;
constexpr size_t kInputSize = 32768;
// These are the root bits of the lookup tables; longer codes go through sub-tables.
constexpr unsigned kLitRoot = 10;
constexpr unsigned kDistRoot = 8;
constexpr unsigned kLenCodeRoot = 7;

// Length symbols 257..285.
constexpr std::array<uint16_t, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                                  31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<uint8_t, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                  2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
// Distance symbols 0..31 (30 and 31 in Deflate64 only).
constexpr std::array<uint32_t, 32> kDistBase = {1,    2,    3,    4,    5,    7,     9,     13,    17,    25,   33,
                                                49,   65,   97,   129,  193,  257,   385,   513,   769,   1025, 1537,
                                                2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577, 32769, 49153};
constexpr std::array<uint8_t, 32> kDistExtra = {0, 0, 0, 0, 1, 1, 2,  2,  3,  3,  4,  4,  5,  5,  6,  6,
                                                7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14};
// The order in which the code-length code's lengths arrive, as RFC 1951 gives it.
constexpr std::array<uint8_t, 19> kCodeLengthOrder = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// What a block reader answers: BlockEnd moves on to the next block, and Stop ends decoding with
// status_ set.
enum class Step { Continue, BlockEnd, Stop };

class Inflater {
public:
    // The variant decides only Deflate64's extras: the 16 extra bits of length symbol 285 and
    // distance codes 30 and 31.
    Inflater(const DecodeJob& job, InflateVariant variant)
        : job_(job),
          deflate64_(variant == InflateVariant::Deflate64),
          in_(new uint8_t[kInputSize]),
          window_(new uint8_t[kWindowSize]()),
          remaining_(job.outputSize) {}

    DecodeStatus Run() {
        // A member stated as empty writes nothing and reads no input.
        if (remaining_ == 0) return DecodeStatus::Done;
        bool last = false;
        while (!last) {
            if (!Need(3)) return Finish(DecodeStatus::InputEnded);
            // The first bit marks the last block and the next two give its type; type 3 is
            // reserved and refused.
            last = (bits_ & 1) != 0;
            const unsigned type = static_cast<unsigned>(bits_ >> 1) & 3;
            Drop(3);
            Step step = Step::Stop;
            switch (type) {
                case 0: step = Stored(); break;
                case 1: step = Fixed(); break;
                case 2: step = Dynamic(); break;
                default: return Finish(DecodeStatus::BadData);
            }
            // Finish still writes what was decoded, unless delivery itself failed or was
            // cancelled.
            if (step == Step::Stop) return Finish(status_);
        }
        return Finish(DecodeStatus::Done);
    }

private:
    // ---- input ----
    bool Fetch() {
        // ended_ sticks: after one zero answer the InputFn is not asked again.
        if (ended_) return false;
        const size_t got = job_.input ? job_.input(in_.get(), kInputSize) : 0;
        inPos_ = 0;
        inEnd_ = std::min(got, kInputSize);
        if (inEnd_ == 0) ended_ = true;
        return inEnd_ > 0;
    }
    // Tops the bit buffer up to at least 57 bits while input lasts. Bits
    // above count_ are either zero or the input's next bits.
    void Refill() {
        while (count_ <= 56) {
            if (inPos_ == inEnd_ && !Fetch()) return;
            // With 8 bytes on hand they go in at once. Bits past the 64th are lost, so inPos_
            // advances only by the whole bytes that fit, and count_ becomes 56..63. Example:
            // count_ 10 takes (63-10)>>3 = 6 bytes, and 10|56 = 58 = 10+48. Any part of the next
            // byte that did fit sits above count_, which is why those bits equal the input's next
            // bits.
            if (inEnd_ - inPos_ >= 8) {
                uint64_t v;
                std::memcpy(&v, in_.get() + inPos_, 8);
                bits_ |= v << count_;
                inPos_ += (63 - count_) >> 3;
                count_ |= 56;
                return;
            }
            // Or-ing a byte over bits that already hold that same byte changes nothing, so the two
            // loading paths can follow each other.
            bits_ |= static_cast<uint64_t>(in_[inPos_++]) << count_;
            count_ += 8;
        }
    }
    bool Need(unsigned n) {
        // False only when the input has ended with fewer than n bits left; callers report it as
        // InputEnded.
        if (count_ < n) Refill();
        return count_ >= n;
    }
    void Drop(unsigned n) {
        bits_ >>= n;
        count_ -= n;
    }
    // A symbol of `table`, or -1 with status_ set.
    int Symbol(const HuffmanTable& table) {
        if (count_ < HuffmanTable::kMaxBits) Refill();
        unsigned used = 0;
        const int sym = table.Decode(static_cast<uint32_t>(bits_), used);
        if (used > count_ || (sym < 0 && ended_ && count_ < HuffmanTable::kMaxBits)) {
            // Bits above count_ are zero once the input has ended: a code
            // that would need them is cut off rather than invalid.
            status_ = DecodeStatus::InputEnded;
            return -1;
        }
        // With a full 16 bits on hand, or input still to come, no match means a code the table
        // lacks.
        if (sym < 0) {
            status_ = DecodeStatus::BadData;
            return -1;
        }
        Drop(used);
        return sym;
    }

    // ---- output ----
    // Writes out what the window holds. The window keeps its bytes: they
    // are still the history that later matches copy from.
    bool Flush() {
        if (wpos_ == 0) return true;
        const size_t n = wpos_;
        wpos_ = 0;
        const DecodeStatus s = DeliverBlock(job_, window_.get(), n);
        if (s == DecodeStatus::Done) return true;
        status_ = s;
        return false;
    }
    // After bytes went into the window: false ends decoding.
    bool Advance() {
        // Reaching the stated size ends decoding as Done, and Finish then writes out the window.
        if (remaining_ == 0) {
            status_ = DecodeStatus::Done;
            return false;
        }
        // A full window is written out and wpos_ goes back to 0.
        return wpos_ < kWindowSize || Flush();
    }
    DecodeStatus Finish(DecodeStatus status) {
        // Delivery has already failed or been cancelled, so nothing more is written.
        if (status == DecodeStatus::OutputFailed || status == DecodeStatus::Cancelled) return status;
        // A failed final write replaces the status with its own reason.
        if (!Flush()) return status_;
        return status;
    }

    bool PutLiteral(uint8_t byte) {
        // Between steps remaining_ stays above zero and wpos_ below the window's size, because
        // every write ends with Advance or the same test.
        window_[wpos_++] = byte;
        --remaining_;
        return Advance();
    }
    bool CopyMatch(size_t distance, uint64_t length) {
        // Cut to what the stated size still allows; Deflate64 lengths reach 65538.
        length = std::min(length, remaining_);
        while (length > 0) {
            // Example: distance 1 at wpos_ 10 gives src 9. At wpos_ 3 with distance 10, the mask
            // wraps src to 65529, into history kept from before the last flush, or zeros if there
            // was none.
            const size_t src = (wpos_ - distance) & kWindowMask;
            uint8_t* w = window_.get();
            size_t chunk = std::min<uint64_t>(length, kWindowSize - wpos_);
            if (src < wpos_) {
                // The regions do not meet, so a plain copy is enough.
                if (distance >= chunk) {
                    std::memcpy(w + wpos_, w + src, chunk);
                } else if (distance >= 8) {
                    // Overlapping: each 8-byte step reads bytes written at
                    // least one step earlier.
                    size_t i = 0;
                    for (; i + 8 <= chunk; i += 8) std::memcpy(w + wpos_ + i, w + src + i, 8);
                    for (; i < chunk; ++i) w[wpos_ + i] = w[src + i];
                } else {
                    // Distances under 8 go byte by byte so the repeating pattern builds up:
                    // distance 1 writes the last byte chunk times.
                    for (size_t i = 0; i < chunk; ++i) w[wpos_ + i] = w[src + i];
                }
            } else {
                // The source lies at or ahead of the destination (it wrapped):
                // a forward copy reads every byte before it is overwritten.
                chunk = std::min(chunk, kWindowSize - src);
                // Distance 65536 makes src equal to wpos_, so the bytes already there are the ones
                // wanted and they stay.
                std::memmove(w + wpos_, w + src, chunk);
            }
            wpos_ += chunk;
            remaining_ -= chunk;
            length -= chunk;
            // Advance writes out a full window, and the loop then goes on from wpos_ 0.
            if (!Advance()) return false;
        }
        return true;
    }

    // ---- blocks ----
    Step Stored() {
        // Bytes always enter the buffer whole, so count_ & 7 is what is left of the current byte;
        // dropping it aligns to the byte boundary.
        Drop(count_ & 7);
        if (!Need(32)) {
            status_ = DecodeStatus::InputEnded;
            return Step::Stop;
        }
        const auto len = static_cast<uint32_t>(bits_ & 0xFFFF);
        const auto nlen = static_cast<uint32_t>((bits_ >> 16) & 0xFFFF);
        Drop(32);
        // NLEN must be LEN's one's complement: LEN 5 needs NLEN 0xFFFA.
        if (len != (~nlen & 0xFFFF)) {
            status_ = DecodeStatus::BadData;
            return Step::Stop;
        }
        uint32_t left = len;
        // Whole bytes still in the bit buffer come first.
        while (left > 0 && count_ >= 8) {
            const auto b = static_cast<uint8_t>(bits_);
            Drop(8);
            --left;
            if (!PutLiteral(b)) return Step::Stop;
        }
        if (left == 0) return Step::BlockEnd;
        // The buffer is empty now; bits above it may hold bytes of the input
        // block, which is read directly from here on.
        bits_ = 0;
        while (left > 0) {
            if (inPos_ == inEnd_ && !Fetch()) {
                status_ = DecodeStatus::InputEnded;
                return Step::Stop;
            }
            // Each step is bounded by the block's bytes left, the input on hand, the window's room
            // and remaining_.
            size_t n = std::min<size_t>({left, inEnd_ - inPos_, kWindowSize - wpos_});
            n = static_cast<size_t>(std::min<uint64_t>(n, remaining_));
            std::memcpy(window_.get() + wpos_, in_.get() + inPos_, n);
            inPos_ += n;
            wpos_ += n;
            remaining_ -= n;
            left -= static_cast<uint32_t>(n);
            if (!Advance()) return Step::Stop;
        }
        return Step::BlockEnd;
    }

    Step Fixed() {
        // The fixed tables are built on first use and kept for any later fixed blocks of the
        // member.
        if (!fixedBuilt_) {
            std::array<uint8_t, 288> lit{};
            // These are RFC 1951's fixed literal/length lengths: 8, 9, 7 and 8 bits for symbols
            // 0-143, 144-255, 256-279 and 280-287.
            std::fill(lit.begin(), lit.begin() + 144, 8);
            std::fill(lit.begin() + 144, lit.begin() + 256, 9);
            std::fill(lit.begin() + 256, lit.begin() + 280, 7);
            std::fill(lit.begin() + 280, lit.end(), 8);
            fixedLit_.Build(lit.data(), lit.size(), kLitRoot);
            // Only codes 0 to 29: the patterns of 30 and 31 lead nowhere.
            std::array<uint8_t, 30> dist{};
            dist.fill(5);
            fixedDist_.Build(dist.data(), dist.size(), kDistRoot);
            fixedBuilt_ = true;
        }
        return Codes(fixedLit_, fixedDist_);
    }

    Step Dynamic() {
        if (!Need(14)) {
            status_ = DecodeStatus::InputEnded;
            return Step::Stop;
        }
        // HLIT, HDIST and HCLEN take 5, 5 and 4 bits. All ones give 288 literal, 32 distance and
        // 19 code-length lengths, and the 320-entry array below holds the first two.
        const unsigned hlit = static_cast<unsigned>(bits_ & 31) + 257;
        const unsigned hdist = static_cast<unsigned>((bits_ >> 5) & 31) + 1;
        const unsigned hclen = static_cast<unsigned>((bits_ >> 10) & 15) + 4;
        Drop(14);
        // Code-length lengths that are not sent stay 0.
        std::array<uint8_t, 19> clen{};
        for (unsigned i = 0; i < hclen; ++i) {
            if (!Need(3)) {
                status_ = DecodeStatus::InputEnded;
                return Step::Stop;
            }
            clen[kCodeLengthOrder[i]] = static_cast<uint8_t>(bits_ & 7);
            Drop(3);
        }
        // The code-length code must be complete, or the block is refused as bad data.
        if (lenCodes_.Build(clen.data(), clen.size(), kLenCodeRoot) != HuffShape::Complete) {
            status_ = DecodeStatus::BadData;
            return Step::Stop;
        }
        std::array<uint8_t, 288 + 32> lengths{};
        const unsigned total = hlit + hdist;
        unsigned n = 0;
        while (n < total) {
            const int sym = Symbol(lenCodes_);
            if (sym < 0) return Step::Stop;
            if (sym < 16) {
                lengths[n++] = static_cast<uint8_t>(sym);
                continue;
            }
            uint8_t value = 0;
            unsigned repeat = 0;
            // Symbol 16 repeats the previous length 3 to 6 times, and at the very start of the
            // list it repeats 0.
            if (sym == 16) {
                if (!Need(2)) break;
                value = n > 0 ? lengths[n - 1] : 0;
                repeat = 3 + static_cast<unsigned>(bits_ & 3);
                Drop(2);
            } else if (sym == 17) {
                if (!Need(3)) break;
                // Symbol 17 repeats zero 3 to 10 times (3 extra bits), and 18 repeats it 11 to 138
                // times (7 bits).
                repeat = 3 + static_cast<unsigned>(bits_ & 7);
                Drop(3);
            } else {
                if (!Need(7)) break;
                repeat = 11 + static_cast<unsigned>(bits_ & 127);
                Drop(7);
            }
            // A run may cross from the literal lengths into the distance lengths, but not past the
            // end of both.
            if (n + repeat > total) {
                status_ = DecodeStatus::BadData;
                return Step::Stop;
            }
            while (repeat-- > 0) lengths[n++] = value;
        }
        // This case is also reached when a repeat's extra bits could not be read.
        if (n < total) {
            status_ = DecodeStatus::InputEnded;
            return Step::Stop;
        }
        // The literal/length code must be complete. The distance code may be incomplete or even
        // empty, as for a block of literals only, and a distance that it lacks fails later in
        // Symbol.
        if (lit_.Build(lengths.data(), hlit, kLitRoot) != HuffShape::Complete) {
            status_ = DecodeStatus::BadData;
            return Step::Stop;
        }
        const HuffShape d = dist_.Build(lengths.data() + hlit, hdist, kDistRoot);
        if (d == HuffShape::OverSubscribed) {
            status_ = DecodeStatus::BadData;
            return Step::Stop;
        }
        return Codes(lit_, dist_);
    }

    Step Codes(const HuffmanTable& lit, const HuffmanTable& dist) {
        // Distance codes 30 and 31 are valid only in Deflate64.
        const unsigned distSymbols = deflate64_ ? 32 : 30;
        for (;;) {
            const int sym = Symbol(lit);
            if (sym < 0) return Step::Stop;
            if (sym < 256) {
                // Literals are written inline, and Advance runs only when the window fills or the
                // stated size is reached, just as PutLiteral would stop.
                window_[wpos_++] = static_cast<uint8_t>(sym);
                --remaining_;
                if ((remaining_ == 0 || wpos_ == kWindowSize) && !Advance()) return Step::Stop;
                continue;
            }
            if (sym == 256) return Step::BlockEnd;
            const unsigned li = static_cast<unsigned>(sym) - 257;
            // Symbols 286 and 287 exist only in the fixed table and are refused.
            if (li >= 29) {
                status_ = DecodeStatus::BadData;
                return Step::Stop;
            }
            uint64_t length = kLengthBase[li];
            unsigned extra = kLengthExtra[li];
            // In Deflate64 symbol 285 is 3 plus 16 extra bits, which reaches 65538; in Deflate it
            // is 258 with no extra bits.
            if (li == 28 && deflate64_) {
                length = 3;
                extra = 16;
            }
            if (extra > 0) {
                if (!Need(extra)) {
                    status_ = DecodeStatus::InputEnded;
                    return Step::Stop;
                }
                length += bits_ & ((1u << extra) - 1);
                Drop(extra);
            }
            const int ds = Symbol(dist);
            if (ds < 0) return Step::Stop;
            if (static_cast<unsigned>(ds) >= distSymbols) {
                status_ = DecodeStatus::BadData;
                return Step::Stop;
            }
            // Example: distance symbol 4 has base 5 and 1 extra bit, giving 5 or 6.
            size_t distance = kDistBase[static_cast<size_t>(ds)];
            const unsigned dextra = kDistExtra[static_cast<size_t>(ds)];
            if (dextra > 0) {
                if (!Need(dextra)) {
                    status_ = DecodeStatus::InputEnded;
                    return Step::Stop;
                }
                distance += static_cast<size_t>(bits_ & ((1u << dextra) - 1));
                Drop(dextra);
            }
            if (!CopyMatch(distance, length)) return Step::Stop;
        }
    }

    const DecodeJob& job_;
    const bool deflate64_;
    std::unique_ptr<uint8_t[]> in_;
    // inPos_ up to inEnd_ are the bytes of in_ not yet taken.
    size_t inPos_ = 0;
    size_t inEnd_ = 0;
    bool ended_ = false;
    // These are the bits not yet used, with the next one at bit 0; only count_ of them are counted
    // as valid.
    uint64_t bits_ = 0;
    unsigned count_ = 0;

    std::unique_ptr<uint8_t[]> window_;
    size_t wpos_ = 0;
    uint64_t remaining_;
    DecodeStatus status_ = DecodeStatus::Done;

    // Whether fixedLit_ and fixedDist_ have been built yet.
    bool fixedBuilt_ = false;
    HuffmanTable fixedLit_, fixedDist_, lit_, dist_, lenCodes_;
};

}  // namespace

// One Inflater, with its own buffers and tables, per member.
DecodeStatus Inflate(const DecodeJob& job, InflateVariant variant) {
    Inflater inflater(job, variant);
    return inflater.Run();
}

}  // namespace lorvane::archives::codecs
