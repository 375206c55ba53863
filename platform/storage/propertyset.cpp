/*
 * Walks the first section of a property set through SetReader, which checks every read against the
 * stream's size and returns an absent value for anything past it. ReadPropertySection reads the
 * section offset, the count and each identifier/offset pair. ReadValue decodes the value of the
 * three supported types into one OleProperty, which is reused for every property.
 */
#include "platform/storage/propertyset.h"

#include <optional>

#include "platform/storage/byteorder.h"

namespace lorvane::platform::storage {
namespace {

constexpr uint64_t kSectionOffsetAt = 44;

class SetReader {
public:
    explicit SetReader(const ByteSource& s) : s_(s), size_(s.Size()) {}

    // Compares n with the room left rather than adding it to offset, so a huge offset cannot wrap
    // around.
    bool Fits(uint64_t offset, uint64_t n) const { return offset <= size_ && n <= size_ - offset; }

    std::optional<uint32_t> U32(uint64_t offset) const {
        unsigned char b[4];
        if (!Fits(offset, 4) || s_.ReadAt(offset, b, 4) != 4) return std::nullopt;
        return GetLE32(b);
    }

    // `n` bytes at `offset`, or nothing when they are not all in the stream.
    bool Bytes(uint64_t offset, uint32_t n, std::string& out) const {
        if (!Fits(offset, n)) return false;
        out.assign(n, '\0');
        // A zero-length string reads nothing and still succeeds, giving an empty value.
        return n == 0 || s_.ReadAt(offset, out.data(), n) == n;
    }

private:
    const ByteSource& s_;
    uint64_t size_;
};

bool ReadValue(const SetReader& r, uint64_t at, uint32_t maxStringBytes, OleProperty& p) {
    const auto type = r.U32(at);
    if (!type) return false;
    p.type = *type;
    switch (*type) {
        case kVtI4: return r.Bytes(at + 4, 4, p.value);
        case kVtLpstr: {
            const auto n = r.U32(at + 4);
            // The count is checked against maxStringBytes before anything is read, so an oversized
            // count allocates nothing.
            return n && *n <= maxStringBytes && r.Bytes(at + 8, *n, p.value);
        }
        case kVtFiletime: return r.Bytes(at + 4, 8, p.value);
        default: return false;
    }
}

}  // namespace

uint32_t OleProperty::U32() const { return GetLE32(reinterpret_cast<const unsigned char*>(value.data())); }

uint64_t OleProperty::U64() const { return GetLE64(reinterpret_cast<const unsigned char*>(value.data())); }

void ReadPropertySection(const ByteSource& stream, uint32_t maxStringBytes,
                         const std::function<void(const OleProperty&)>& property) {
    const SetReader r(stream);
    const auto section = r.U32(kSectionOffsetAt);
    if (!section) return;
    const auto count = r.U32(uint64_t{*section} + 4);
    if (!count) return;
    OleProperty p;
    for (uint64_t k = 0; k < *count; ++k) {
        // Offsets are widened to 64 bits first, so a section offset near 2^32 plus a pair or value
        // offset cannot wrap.
        const uint64_t pair = uint64_t{*section} + 8 + 8 * k;
        const auto id = r.U32(pair);
        const auto offset = r.U32(pair + 4);
        // The pairs end with the stream, whatever the count claims.
        if (!id || !offset) return;
        p.id = *id;
        // A value that fails to read is skipped, and p is overwritten by the next pair.
        if (ReadValue(r, uint64_t{*section} + *offset, maxStringBytes, p)) property(p);
    }
}

}  // namespace lorvane::platform::storage
