/*
 * LZW decoding with partial clearing. table_ keeps each code as a parent link plus a last byte;
 * codes 0 to 255 are literals, and children counts the codes that extend each one. Decode reads
 * codes at the current width, walks a code's parent chain backwards into stack_, writes the string
 * front to back, and then defines the next free code as the previous code plus this string's first
 * byte. freeList_ fixes the order in which codes are handed out, indexed by nextFree_ minus 257;
 * PartialClear refills its tail.
 */
#include "archives/codecs/unshrink.h"

#include <vector>

#include "archives/codecs/blockoutput.h"
#include "archives/codecs/bytesource.h"

namespace lorvane::archives::codecs {
namespace {

constexpr int kCodes = 8192;
constexpr int kFirstFree = 257;
constexpr unsigned kMaxCodeBits = 13;

struct Code {
    int32_t parent = -1;  // -1: no parent (a literal), or a free code
    uint8_t ch = 0;
    // Saturates at 0xFFFF; PartialClear only asks whether it is 0.
    uint16_t children = 0;
};

class Unshrinker {
public:
    explicit Unshrinker(const DecodeJob& job)
        : source_(job.input),
          bits_(source_),
          out_(job),
          table_(kCodes),
          freeList_(kCodes - kFirstFree),
          stack_(kCodes) {
        for (int c = 0; c < 256; ++c) table_[static_cast<size_t>(c)].ch = static_cast<uint8_t>(c);
        for (int i = 0; i < kCodes - kFirstFree; ++i)
            freeList_[static_cast<size_t>(i)] = static_cast<uint16_t>(kFirstFree + i);
    }

    DecodeStatus Run() {
        DecodeStatus status = Decode();
        // Whatever ended the member, what was decoded is written.
        if (status != DecodeStatus::OutputFailed && status != DecodeStatus::Cancelled && !out_.Flush())
            status = out_.Status();
        return status;
    }

private:
    bool IsFree(int32_t code) const { return code > 256 && table_[static_cast<size_t>(code)].parent < 0; }

    DecodeStatus Decode() {
        int32_t x = bits_.Read(codeBits_);
        // Only a missing first code is an error; input that ends later returns Done and leaves the
        // output short.
        if (x < 0) return DecodeStatus::BadData;
        int32_t previous = x;
        // first carries the first byte of the previous string into the next step, where it
        // completes the newly defined code.
        uint8_t first = static_cast<uint8_t>(x);
        if (!out_.Put(first)) return out_.Status();
        for (;;) {
            // Codes after the stated size are never looked at.
            if (out_.Full()) return DecodeStatus::Done;
            x = bits_.Read(codeBits_);
            if (x < 0) return DecodeStatus::Done;
            if (x == 256) {
                const int32_t sub = bits_.Read(codeBits_);
                if (sub < 0) return DecodeStatus::Done;
                if (sub == 1) {
                    // A width past 13 bits would give codes beyond the 8192-entry table.
                    if (codeBits_ == kMaxCodeBits) return DecodeStatus::BadData;
                    ++codeBits_;
                } else if (sub == 2) {
                    PartialClear();
                } else {
                    return DecodeStatus::BadData;
                }
                continue;
            }
            int32_t code = x;
            size_t depth = 0;
            if (IsFree(x)) {
                // The code being defined right now: the previous string plus
                // its own first character.
                stack_[depth++] = first;
                code = previous;
            }
            while (code > 256) {
                // Without a cycle a chain has at most 7936 codes, so filling the 8192-byte stack
                // means the codes loop.
                if (depth == stack_.size()) {
                    out_.Flush();
                    return DecodeStatus::StackOverflow;
                }
                const Code& c = table_[static_cast<size_t>(code)];
                stack_[depth++] = c.ch;
                code = c.parent;
            }
            // A chain that runs into a free code has no first character.
            if (code < 0) return DecodeStatus::BadData;
            first = table_[static_cast<size_t>(code)].ch;
            if (!out_.Put(first)) return out_.Status();
            while (depth > 0)
                if (!out_.Put(stack_[--depth])) return out_.Status();
            // Once all 7935 codes above 256 are in use, nothing is added until a partial clear
            // frees some.
            if (nextFree_ < kCodes) {
                const uint16_t n = freeList_[static_cast<size_t>(nextFree_ - kFirstFree)];
                Code& added = table_[n];
                added.parent = previous;
                added.ch = first;
                Code& parent = table_[static_cast<size_t>(previous)];
                if (parent.children < 0xFFFF) ++parent.children;
                ++nextFree_;
            }
            // previous is the code just read, not the code just defined.
            previous = x;
        }
    }

    // Frees every code above 256 that no other code extends, and queues the
    // freed codes so that the lowest is taken first.
    void PartialClear() {
        // Childless codes are gathered before any count changes, so a parent left childless by
        // this pass stays until the next clear. Codes never assigned (parent -1, no children) are
        // gathered too.
        std::vector<uint16_t> cleared;
        for (int c = kFirstFree; c < kCodes; ++c)
            if (table_[static_cast<size_t>(c)].children == 0) cleared.push_back(static_cast<uint16_t>(c));
        size_t slot = freeList_.size();
        // Walking backwards fills freeList_ from its end with the lowest code first: clearing 300,
        // 400 and 500 fills the last three slots in that order, and nextFree_ 8189 points at slot
        // 7932, which holds 300.
        for (size_t i = cleared.size(); i-- > 0;) {
            Code& c = table_[cleared[i]];
            if (c.parent >= 0) {
                Code& parent = table_[static_cast<size_t>(c.parent)];
                if (parent.children > 0) --parent.children;
            }
            c = Code{};
            freeList_[--slot] = cleared[i];
        }
        nextFree_ = kCodes - static_cast<int>(cleared.size());
    }

    ByteSource source_;
    BitReader bits_;
    BlockOutput out_;
    std::vector<Code> table_;
    std::vector<uint16_t> freeList_;
    std::vector<uint8_t> stack_;
    unsigned codeBits_ = 9;
    int nextFree_ = kFirstFree;
};

}  // namespace

DecodeStatus Unshrink(const DecodeJob& job) {
    // An empty member reads no input at all.
    if (job.outputSize == 0) return DecodeStatus::Done;
    Unshrinker unshrinker(job);
    return unshrinker.Run();
}

}  // namespace lorvane::archives::codecs
