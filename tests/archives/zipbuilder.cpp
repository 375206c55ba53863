#include "zipbuilder.h"

#include "core/crc.h"

namespace ziptest {
namespace {

void Add16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}
void Add32(std::string& s, uint32_t v) {
    Add16(s, v & 0xFFFF);
    Add16(s, v >> 16);
}
void Add64(std::string& s, uint64_t v) {
    Add32(s, static_cast<uint32_t>(v));
    Add32(s, static_cast<uint32_t>(v >> 32));
}

// Enciphers a record after its signature and the name after it, in one run
// started from the key, and gives the signature its enciphered form.
void Encipher(std::string& record, const arc::TZipKeys& key) {
    record[1] = record[1] == 'K' ? 'L' : '\x5C';
    arc::CipherKeys() = key;
    arc::EncipherBuffer(reinterpret_cast<uint8_t*>(record.data()) + 4, record.size() - 4);
}

}  // namespace

void Put16(std::string& s, size_t at, uint16_t v) {
    s[at] = static_cast<char>(v & 0xFF);
    s[at + 1] = static_cast<char>(v >> 8);
}
void Put32(std::string& s, size_t at, uint32_t v) {
    Put16(s, at, static_cast<uint16_t>(v & 0xFFFF));
    Put16(s, at + 2, static_cast<uint16_t>(v >> 16));
}

std::string Build(const std::vector<Entry>& entries, const Options& o) {
    std::string body;
    std::vector<uint32_t> offsets;
    const uint32_t base = o.adjustOffsets ? static_cast<uint32_t>(o.prefix.size()) : 0;
    for (const Entry& e : entries) {
        offsets.push_back(base + static_cast<uint32_t>(body.size()));
        const uint32_t crc = arc::Crc32Of(e.data.data(), e.data.size());
        std::string h;
        Add32(h, 0x04034B50u);
        Add16(h, 20);
        Add16(h, e.flag);
        Add16(h, 0);
        Add32(h, o.dosDateTime);
        Add32(h, crc);
        Add32(h, static_cast<uint32_t>(e.data.size()));
        Add32(h, static_cast<uint32_t>(e.data.size()));
        Add16(h, static_cast<uint16_t>(e.name.size()));
        Add16(h, 0);
        h += e.name;
        if (o.headerKey) Encipher(h, *o.headerKey);
        body += h + e.data;
    }
    const uint32_t dirOffset = base + static_cast<uint32_t>(body.size());
    std::string dir;
    for (size_t i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        std::string h;
        Add32(h, 0x02014B50u);
        Add16(h, 20);
        Add16(h, 20);
        Add16(h, e.flag);
        Add16(h, 0);
        Add32(h, o.dosDateTime);
        Add32(h, arc::Crc32Of(e.data.data(), e.data.size()));
        Add32(h, static_cast<uint32_t>(e.data.size()));
        Add32(h, static_cast<uint32_t>(e.data.size()));
        Add16(h, static_cast<uint16_t>(e.name.size()));
        Add16(h, 0);
        Add16(h, 0);
        Add16(h, 0);
        Add16(h, 0);
        Add32(h, e.externalAttributes);
        Add32(h, offsets[i]);
        h += e.name;
        if (o.headerKey) Encipher(h, *o.headerKey);
        dir += h;
    }
    std::string tail;
    const auto dirSize = static_cast<uint32_t>(static_cast<int64_t>(dir.size()) + o.directorySizeDelta);
    if (o.zip64) {
        const uint64_t recordAt = dirOffset + dir.size();
        Add32(tail, 0x06064B50u);
        Add64(tail, 44);
        Add16(tail, 45);
        Add16(tail, 45);
        Add32(tail, 0);
        Add32(tail, 0);
        Add64(tail, entries.size());
        Add64(tail, entries.size());
        Add64(tail, dirSize);
        Add64(tail, dirOffset);
        Add32(tail, 0x07064B50u);
        Add32(tail, 0);
        Add64(tail, recordAt);
        Add32(tail, 1);
    }
    std::string end;
    Add32(end, o.longEndRecord ? 0x06055B50u : 0x06054B50u);
    Add16(end, 0);
    Add16(end, 0);
    Add16(end, o.zip64 ? 0xFFFF : static_cast<uint16_t>(entries.size()));
    Add16(end, o.zip64 ? 0xFFFF : static_cast<uint16_t>(entries.size()));
    Add32(end, o.zip64 ? 0xFFFFFFFFu : dirSize);
    if (o.longEndRecord) Add64(end, dirOffset);
    else Add32(end, o.zip64 ? 0xFFFFFFFFu : dirOffset);
    Add16(end, static_cast<uint16_t>(o.comment.size()));
    if (o.headerKey) Encipher(end, *o.headerKey);
    return o.prefix + body + dir + tail + end + o.comment;
}

}  // namespace ziptest
