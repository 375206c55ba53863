/*
 * Reads the first section of an OLE property set stream: the section offset at byte 44, a count at
 * section + 4, then (id, offset) pairs from section + 8. Each offset points, relative to the
 * section start, to a type word followed by the value. SetReader checks every read against the
 * stream size and yields nullopt rather than partial data. A value that cannot be decoded is
 * skipped, while a pair that cannot be read ends the loop.
 */
#include "xls/propertyset.h"

#include <optional>
#include <string>

namespace sheets::xls {
namespace {

constexpr uint32_t kVtI4 = 3;
constexpr uint32_t kVtLpstr = 30;
constexpr uint32_t kVtFiletime = 64;

// Property-set strings are short; a longer count is damage, not text.
constexpr uint32_t kMaxStringBytes = 65536;

class SetReader {
public:
    explicit SetReader(const storage::ByteSource& s) : s_(s), size_(s.Size()) {}

    std::optional<uint32_t> U32(uint64_t offset) const {
        uint8_t b[4];
        if (!Fits(offset, 4) || s_.ReadAt(offset, b, 4) != 4) return std::nullopt;
        return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
               static_cast<uint32_t>(b[3]) << 24;
    }
    std::optional<uint64_t> U64(uint64_t offset) const {
        const auto lo = U32(offset), hi = U32(offset + 4);
        if (!lo || !hi) return std::nullopt;
        return static_cast<uint64_t>(*hi) << 32 | *lo;
    }
    std::optional<std::string> Bytes(uint64_t offset, uint32_t n) const {
        if (!Fits(offset, n)) return std::nullopt;
        std::string out(n, '\0');
        // A zero-length read yields an empty string without touching the source.
        if (n != 0 && s_.ReadAt(offset, out.data(), n) != n) return std::nullopt;
        return out;
    }
    // Written so offset + n is never computed and cannot wrap: with size 100, offset 96 and n 8,
    // the check fails because 8 > 4.
    bool Fits(uint64_t offset, uint64_t n) const { return offset <= size_ && n <= size_ - offset; }

private:
    const storage::ByteSource& s_;
    uint64_t size_;
};

std::optional<Variant> ReadValue(const SetReader& r, uint64_t at) {
    const auto type = r.U32(at);
    if (!type) return std::nullopt;
    switch (*type) {
        case kVtI4:
            if (const auto v = r.U32(at + 4)) return Variant::Integer(static_cast<int32_t>(*v));
            return std::nullopt;
        case kVtLpstr: {
            const auto n = r.U32(at + 4);
            // A missing count, or one above 64 KiB, drops the value.
            if (!n || *n > kMaxStringBytes) return std::nullopt;
            auto bytes = r.Bytes(at + 8, *n);
            if (!bytes) return std::nullopt;
            // The string ends at its first zero byte; without one, all n bytes are kept.
            const size_t zero = bytes->find('\0');
            if (zero != std::string::npos) bytes->resize(zero);
            return Variant::Ansi(std::move(*bytes));
        }
        case kVtFiletime:
            if (const auto v = r.U64(at + 4)) return Variant::DateTime(FileTimeToDateTimeValue(*v));
            return std::nullopt;
        default: return std::nullopt;
    }
}

}  // namespace

void ReadPropertySet(const storage::ByteSource& stream, bool documentSet, TLVISummaryInformation& into) {
    const SetReader r(stream);
    const auto section = r.U32(44);
    if (!section) return;
    const auto count = r.U32(static_cast<uint64_t>(*section) + 4);
    if (!count) return;
    for (uint32_t i = 0; i < *count; ++i) {
        // Computed in 64 bits, so a large section offset or index cannot wrap.
        const uint64_t pair = static_cast<uint64_t>(*section) + 8 + 8 * static_cast<uint64_t>(i);
        const auto id = r.U32(pair);
        const auto offset = r.U32(pair + 4);
        if (!id || !offset) return;  // the list runs past the stream
        if (const auto value = ReadValue(r, static_cast<uint64_t>(*section) + *offset))
            into.SetOleProperty(static_cast<int>(*id), *value, documentSet);
    }
}

}  // namespace sheets::xls
