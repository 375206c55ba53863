/*
 * Builds little-endian property-set streams for the reader tests. The value encoders each give a
 * 32-bit type tag followed by the value's bytes. PropertySet lays out a 48-byte header, the
 * section size and count, the id/offset pairs and the values padded to four bytes, end to end.
 */
#include "tests/platform/storage/propertysetwriter.h"

namespace lorvane::cfbtest {

std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    // Least significant byte first, so Le32(0x00020005) gives the bytes 05 00 02 00.
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

std::string Lpstr(std::string_view text) {
    // The count includes the terminating zero, so Lpstr("Ann") stores the count 4.
    return Le32(30) + Le32(static_cast<uint32_t>(text.size() + 1)) + std::string(text) + '\0';
}

std::string I4(int32_t v) { return Le32(3) + Le32(static_cast<uint32_t>(v)); }

std::string Filetime(uint64_t v) {
    return Le32(64) + Le32(static_cast<uint32_t>(v)) + Le32(static_cast<uint32_t>(v >> 32));
}

std::string PropertySet(const std::vector<Property>& properties, uint32_t sectionOffset) {
    // Byte order, version, system, class id, one section whose offset is the
    // 32-bit value at byte 44.
    const std::string head = std::string("\xFE\xFF\0\0", 4) + Le32(0x00020005) + std::string(16, '\0') + Le32(1) +
                             std::string(16, '\x11') + Le32(sectionOffset);
    // Value offsets count from the section start: 8 bytes of size and count, then 8 per pair. With
    // five properties the first value sits at 48.
    const uint32_t valuesStart = 8 + 8 * static_cast<uint32_t>(properties.size());
    std::string pairs, values;
    for (const Property& p : properties) {
        // Each offset is taken before its value is appended, and the padding below keeps the next
        // offset a multiple of four.
        pairs += Le32(p.id) + Le32(valuesStart + static_cast<uint32_t>(values.size()));
        values += p.value;
        while (values.size() % 4 != 0) values += '\0';
    }
    // The section size runs from the section start through the last padded value.
    return head + Le32(static_cast<uint32_t>(valuesStart + values.size())) +
           Le32(static_cast<uint32_t>(properties.size())) + pairs + values;
}

}  // namespace lorvane::cfbtest
