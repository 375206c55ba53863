#include "zipwriter.h"

#include <zlib.h>

#include "core/zipcipher.h"

namespace ziptest {
namespace {

void Put16(std::string& s, uint32_t v) {
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>((v >> 8) & 0xFF));
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}
void Put64(std::string& s, uint64_t v) {
    Put32(s, static_cast<uint32_t>(v));
    Put32(s, static_cast<uint32_t>(v >> 32));
}

uint32_t Crc(const std::string& s) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

std::string Zip64Extra(uint64_t uncompressed, uint64_t compressed, std::optional<uint64_t> offset) {
    std::string e;
    Put16(e, 0x0001);
    Put16(e, offset ? 24 : 16);
    Put64(e, uncompressed);
    Put64(e, compressed);
    if (offset) Put64(e, *offset);
    return e;
}

}  // namespace

std::string RawDeflate(const std::string& data) {
    z_stream z{};
    deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, data.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string Build(const std::vector<Member>& members, const Layout& layout) {
    std::string zip = layout.prefix;
    const size_t base = layout.adjustOffsets ? 0 : layout.prefix.size();
    zip += std::string(layout.junkBeforeFirst, 'J');
    std::string central;
    for (const Member& m : members) {
        std::string data = m.packed ? *m.packed : m.method == 8 ? RawDeflate(m.content) : m.content;
        uint16_t flag = m.flag;
        const uint32_t crc = m.crc ? *m.crc : Crc(m.content);
        if (!m.password.empty()) {
            flag |= 1;
            std::string header(12, '\0');
            for (size_t i = 0; i < 11; ++i) header[i] = static_cast<char>(0x5A + i * 17);
            header[11] = static_cast<char>(m.descriptor ? (m.dosDateTime >> 8) & 0xFF : crc >> 24);
            std::string plain = header + data;
            arc::InitKeys(m.password);
            arc::EncipherBuffer(reinterpret_cast<uint8_t*>(plain.data()), plain.size());
            data = plain;
        }
        if (m.descriptor) flag |= 8;
        const uint64_t size = m.statedSize ? *m.statedSize : m.content.size();
        const uint64_t packedSize = data.size();
        const uint64_t storedOffset = zip.size() - base - layout.junkBeforeFirst + static_cast<uint64_t>(m.offsetDelta);
        const std::string localName = m.localName.empty() ? m.name : m.localName;
        std::string localExtra = m.zip64Local ? Zip64Extra(size, packedSize, std::nullopt) : std::string();
        Put32(zip, 0x04034B50u);
        Put16(zip, 20);
        Put16(zip, flag);
        Put16(zip, m.method);
        Put32(zip, m.dosDateTime);
        Put32(zip, m.descriptor ? 0 : crc);
        Put32(zip, m.descriptor ? 0 : m.zip64Local ? 0xFFFFFFFFu : static_cast<uint32_t>(packedSize));
        Put32(zip, m.descriptor ? 0 : m.zip64Local ? 0xFFFFFFFFu : static_cast<uint32_t>(size));
        Put16(zip, static_cast<uint32_t>(localName.size()));
        Put16(zip, static_cast<uint32_t>(localExtra.size()));
        zip += localName + localExtra + data;
        if (m.descriptor) {
            Put32(zip, 0x08074B50u);
            Put32(zip, crc);
            Put32(zip, static_cast<uint32_t>(packedSize));
            Put32(zip, static_cast<uint32_t>(size));
        }
        std::string centralExtra = m.zip64Central ? Zip64Extra(size, packedSize, std::nullopt) : std::string();
        Put32(central, 0x02014B50u);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, flag);
        Put16(central, m.method);
        Put32(central, m.dosDateTime);
        Put32(central, crc);
        Put32(central, m.zip64Central ? 0xFFFFFFFFu : static_cast<uint32_t>(packedSize));
        Put32(central, m.zip64Central ? 0xFFFFFFFFu : static_cast<uint32_t>(size));
        Put16(central, static_cast<uint32_t>(m.name.size()));
        Put16(central, static_cast<uint32_t>(centralExtra.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, m.externalAttributes);
        Put32(central, static_cast<uint32_t>(storedOffset));
        central += m.name + centralExtra;
    }
    if (!layout.endRecord) return zip;
    const uint64_t centralAt = zip.size() - base;
    zip += central;
    Put32(zip, 0x06054B50u);
    Put16(zip, layout.thisDisk);
    Put16(zip, layout.directoryDisk);
    Put16(zip, static_cast<uint32_t>(members.size()));
    Put16(zip, static_cast<uint32_t>(members.size()));
    Put32(zip, static_cast<uint32_t>(central.size()));
    Put32(zip, static_cast<uint32_t>(centralAt));
    Put16(zip, 0);
    return zip;
}

}  // namespace ziptest
