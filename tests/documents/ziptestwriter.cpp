/*
 * Writes ZIP containers into a string for tests: Build lays out, for each member, a local header,
 * the name, the data and an optional data descriptor, collects matching central headers
 * separately, then appends that directory, the end record, the comment and the trailer. Member
 * fields can override the method, CRC, size and data so that headers contradict the data, and
 * Deflate supplies the default data.
 */
#include "ziptestwriter.h"

#include <zlib.h>

#include <stdexcept>

namespace ziptest {
namespace {

// Writes the low byte first, as ZIP fields are little-endian; Put32 writes the low half and then
// the high half, so 0x12345678 becomes 78 56 34 12.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

}  // namespace

std::string Deflate(const std::string& data) {
    z_stream z{};
    // The negative window size asks zlib for raw deflate without header or checksum, at level 9.
    if (deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    std::string out(deflateBound(&z, static_cast<uLong>(data.size())) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (rc != Z_STREAM_END) throw std::runtime_error("deflate");
    return out;
}

std::string Build(const std::vector<Member>& members, const Options& options) {
    std::string out = options.prefix;
    std::string central;
    for (const Member& m : members) {
        // rawData replaces the bytes written, but the CRC and size still come from data, so a test
        // can pair any bytes with any stated content.
        const uint16_t method = m.method ? *m.method : (m.deflate ? 8 : 0);
        const std::string body = m.rawData ? *m.rawData : (m.deflate ? Deflate(m.data) : m.data);
        const uint32_t crc = m.crc ? *m.crc
                                   : static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(m.data.data()),
                                                                 static_cast<uInt>(m.data.size())));
        const uint32_t size = m.uncompressedSize ? *m.uncompressedSize : static_cast<uint32_t>(m.data.size());
        const uint16_t flags = static_cast<uint16_t>(m.flags | (m.dataDescriptor ? 0x08 : 0));
        // Offsets count from the end of the prefix: with a 4-byte prefix the first member starts
        // at byte 4 of the output, yet its offset is 0.
        const auto offset = static_cast<uint32_t>(out.size() - options.prefix.size());

        out += "PK\x03\x04";
        Put16(out, options.versionNeeded);
        Put16(out, flags);
        Put16(out, method);
        Put16(out, 0);
        Put16(out, 0x21);
        // With a descriptor the local CRC and sizes are 0, and the real ones follow the data after
        // the descriptor signature, marked by flag bit 0x08.
        Put32(out, m.dataDescriptor ? 0 : crc);
        Put32(out, m.dataDescriptor ? 0 : static_cast<uint32_t>(body.size()));
        Put32(out, m.dataDescriptor ? 0 : size);
        Put16(out, static_cast<uint32_t>(m.name.size()));
        Put16(out, 0);
        out += m.name;
        out += body;
        if (m.dataDescriptor) {
            out += "PK\x07\x08";
            Put32(out, crc);
            Put32(out, static_cast<uint32_t>(body.size()));
            Put32(out, size);
        }

        central += "PK\x01\x02";
        Put16(central, 20);
        Put16(central, options.versionNeeded);
        Put16(central, flags);
        Put16(central, method);
        Put16(central, 0);
        Put16(central, 0x21);
        Put32(central, crc);
        Put32(central, static_cast<uint32_t>(body.size()));
        Put32(central, size);
        Put16(central, static_cast<uint32_t>(m.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central += m.name;
    }
    const auto centralOffset = static_cast<uint32_t>(out.size() - options.prefix.size());
    out += central;
    out += "PK\x05\x06";
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(members.size()));
    Put16(out, static_cast<uint32_t>(members.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, centralOffset);
    Put16(out, static_cast<uint32_t>(options.comment.size()));
    out += options.comment;
    out += options.trailer;
    return out;
}

}  // namespace ziptest
