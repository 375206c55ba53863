/*
 * Builds RAR 4 archive bytes in memory: a marker, a main header, one file block per member or per
 * volume piece with its stored data right after it, and an optional end block. Every header goes
 * through Block, which fills in size and header CRC. StoredVolumes fills volumes up to a data
 * quota and splits members across them.
 */
#include "tests/archives/rar/rarwriter.h"

#include <zlib.h>

namespace lorvane::rartest {
namespace {

// Both writers append low byte first.
void Put16(std::string& s, uint16_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A block: the CRC of everything after the CRC field, then the rest.
std::string Block(uint8_t type, uint16_t flags, const std::string& body) {
    std::string rest;
    rest += static_cast<char>(type);
    Put16(rest, flags);
    // Header size is the 2-byte CRC, 3 bytes of type and flags, the 2-byte size and the body: 7
    // plus the body. Data after a file block is not counted.
    Put16(rest, static_cast<uint16_t>(2 + rest.size() + 2 + body.size()));
    rest += body;
    std::string block;
    // Only the low 16 bits of the CRC-32 are stored.
    Put16(block, static_cast<uint16_t>(Crc32(rest) & 0xFFFF));
    return block + rest;
}

// The length is given because the marker ends in a zero byte a plain literal would drop.
const std::string kMarker("Rar!\x1a\x07\x00", 7);

std::string MainHeader(uint16_t flags) { return Block(0x73, flags, std::string(6, '\0')); }

std::string EndBlock(bool nextVolume) {
    return Block(0x7B, static_cast<uint16_t>(0x4000 | (nextVolume ? 0x0001 : 0)), "");
}

std::string FileBlock(const Member& m, const std::string& part, uint16_t splitFlags, uint32_t crc) {
    // Tests set unpSize to state a size other than the data's.
    uint64_t unp = m.unpSize ? *m.unpSize : m.data.size();
    uint16_t flags = static_cast<uint16_t>(0x8000 | m.flags | splitFlags | (m.largeSizes ? 0x0100 : 0));
    std::string body;
    // The packed size is the length of this part, which in a volume set is only this volume's
    // piece.
    Put32(body, static_cast<uint32_t>(part.size()));
    Put32(body, static_cast<uint32_t>(unp));
    body += static_cast<char>(m.host);
    Put32(body, crc);
    Put32(body, m.dosTime);
    body += static_cast<char>(m.unpVer);
    body += static_cast<char>(m.method);
    Put16(body, static_cast<uint16_t>(m.name.size()));
    Put32(body, m.attr);
    // With largeSizes the high halves of both sizes follow the attributes, before the name.
    if (m.largeSizes) {
        Put32(body, static_cast<uint32_t>(static_cast<uint64_t>(part.size()) >> 32));
        Put32(body, static_cast<uint32_t>(unp >> 32));
    }
    body += m.name;
    return Block(0x74, flags, body) + part;
}

}  // namespace

Member Stored(std::string name, std::string data) {
    Member m;
    m.name = std::move(name);
    m.data = std::move(data);
    return m;
}

uint32_t Crc32(const std::string& data) {
    return static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string StoredArchive(const std::vector<Member>& members, const Options& options) {
    std::string out = kMarker + MainHeader(options.mainFlags);
    for (const Member& m : members) out += FileBlock(m, m.data, 0, m.crc ? *m.crc : Crc32(m.data));
    if (options.endBlock) out += EndBlock(false);
    return out;
}

std::vector<std::string> StoredVolumes(const std::vector<Member>& members, size_t dataPerVolume, bool newNumbering,
                                       bool endBlocks) {
    const uint16_t setFlags = static_cast<uint16_t>(0x0001 | (newNumbering ? 0x0010 : 0));
    std::vector<std::string> volumes;
    // Only the first volume's main header gets 0x0100 on top of the set flags.
    std::string current = kMarker + MainHeader(static_cast<uint16_t>(setFlags | 0x0100));
    size_t room = dataPerVolume;
    auto startVolume = [&] {
        if (endBlocks) current += EndBlock(true);
        volumes.push_back(current);
        current = kMarker + MainHeader(setFlags);
        room = dataPerVolume;
    };
    for (const Member& m : members) {
        size_t done = 0;
        bool first = true;
        // A do-while so that an empty member still gets one block.
        do {
            // A volume is closed only when more data must go somewhere, so the last one is pushed
            // after the loop.
            if (room == 0) startVolume();
            size_t take = m.data.size() - done < room ? m.data.size() - done : room;
            std::string part = m.data.substr(done, take);
            done += take;
            room -= take;
            const bool last = done == m.data.size();
            // Pieces after the first get 0x0001 and pieces before the last 0x0002: 3000 bytes at
            // 2000 per volume give 0x0002, then 0x0001.
            uint16_t split = static_cast<uint16_t>((first ? 0 : 0x0001) | (last ? 0 : 0x0002));
            // Parts before the last carry their own CRC, the last one the
            // member's.
            uint32_t crc = last ? (m.crc ? *m.crc : Crc32(m.data)) : Crc32(part);
            current += FileBlock(m, part, split, crc);
            first = false;
        } while (done < m.data.size());
    }
    if (endBlocks) current += EndBlock(false);
    volumes.push_back(current);
    return volumes;
}

}  // namespace lorvane::rartest
