/*
 * Reads the first section of an OLE property set that is held whole in memory. The section offset
 * sits at byte 44 and the property count 4 bytes into the section. Id and offset pairs follow,
 * each offset counted from the section start. Each value of a known type is passed to SetProperty
 * as its raw bytes, together with the set flag. U32 and Bytes check every read against the stream
 * length.
 */
#include "msword/propertyset.h"

#include <cstdint>

namespace documents {
namespace {

constexpr uint32_t kVtI4 = 3;
constexpr uint32_t kVtLpstr = 30;
constexpr uint32_t kVtFiletime = 64;
constexpr uint64_t kSectionOffsetAt = 44;

bool U32(std::string_view s, uint64_t at, uint32_t& v) {
    // Written as a subtraction, so at + 4 is never formed and cannot overflow.
    if (at > s.size() || s.size() - at < 4) return false;
    const auto b = [&](uint64_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(s[at + i])); };
    v = b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24);
    return true;
}

// `n` bytes at `at`, or nothing when they are not all in the stream.
bool Bytes(std::string_view s, uint64_t at, uint64_t n, std::string_view& v) {
    if (at > s.size() || s.size() - at < n) return false;
    v = s.substr(at, n);
    return true;
}

}  // namespace

void ReadWordPropertySet(std::string_view stream, bool isDocumentSummary, TLVWordSummaryInformation& target) {
    uint32_t section = 0;
    uint32_t count = 0;
    // The count is read at section + 4 in 64 bits, so a section offset near the 32-bit limit does
    // not wrap.
    if (!U32(stream, kSectionOffsetAt, section) || !U32(stream, uint64_t{section} + 4, count)) return;
    for (uint64_t k = 0; k < count; ++k) {
        // The pairs start 8 bytes into the section, 8 bytes each; for example, k = 2 is read at
        // section + 24.
        const uint64_t pair = uint64_t{section} + 8 + 8 * k;
        uint32_t id = 0;
        uint32_t offset = 0;
        // The pairs end with the stream, whatever the count claims.
        if (!U32(stream, pair, id) || !U32(stream, pair + 4, offset)) return;
        const uint64_t at = uint64_t{section} + offset;
        uint32_t type = 0;
        // An unreadable type costs only this property; the loop goes on to the next pair.
        if (!U32(stream, at, type)) continue;
        std::string_view value;
        bool ok = false;
        // Types other than these three leave ok false and are passed over.
        if (type == kVtI4) {
            ok = Bytes(stream, at + 4, 4, value);
        } else if (type == kVtLpstr) {
            uint32_t length = 0;
            // The value is the length bytes that follow the length word, exactly as stored.
            ok = U32(stream, at + 4, length) && Bytes(stream, at + 8, length, value);
        } else if (type == kVtFiletime) {
            ok = Bytes(stream, at + 4, 8, value);
        }
        if (ok) target.SetProperty(id, value, isDocumentSummary);
    }
}

}  // namespace documents
