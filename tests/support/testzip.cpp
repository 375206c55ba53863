/*
 * Writes ZIP archives byte by byte for reader tests, with knobs that bend individual fields.
 * Little-endian Put helpers lay out local and central headers, data descriptors, Zip64 extras and
 * the end records. zlib supplies the CRC-32 and raw deflate, and KeysOf with Encipher implements
 * the classic ZIP password cipher. Build drives them per member: it packs the data, optionally
 * enciphers it, then appends the local header, data and descriptor while collecting the central
 * header. It finally appends the directory and end records that the Layout asks for.
 */
#include "tests/support/testzip.h"

#include <zlib.h>

#include <stdexcept>

#include "platform/zipformat/ziprecords.h"

namespace lorvane::testzip {
namespace {

void UpdateKeys(Keys& keys, uint8_t plain) {
    const z_crc_t* table = get_crc_table();
    // key0 and key2 are stepped through the CRC-32 table, while key1 is a linear congruential step
    // fed by key0's low byte.
    keys.key0 = static_cast<uint32_t>(table[(keys.key0 ^ plain) & 0xFF]) ^ (keys.key0 >> 8);
    keys.key1 = (keys.key1 + (keys.key0 & 0xFF)) * 134775813u + 1;
    keys.key2 = static_cast<uint32_t>(table[(keys.key2 ^ (keys.key1 >> 24)) & 0xFF]) ^ (keys.key2 >> 8);
}

// Enciphers a record after its signature, starting from `keys` afresh, and
// gives the signature the form such archives use: its second byte one up
// ("PK" becomes "PL").
void EncipherRecord(std::string& record, Keys keys) {
    // Only bytes from offset 4 on are enciphered, so the altered signature stays readable.
    record[1] = static_cast<char>(record[1] + 1);
    Encipher(keys, record.data() + 4, record.size() - 4);
}

}  // namespace

// Little-endian: Put16(s, 0x1234) appends 0x34 then 0x12, and Put32 and Put64 write their low half
// first.
void Put16(std::string& s, uint32_t v) {
    s += static_cast<char>(v & 0xFF);
    s += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& s, uint32_t v) {
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

void Put64(std::string& s, uint64_t v) {
    Put32(s, static_cast<uint32_t>(v));
    Put32(s, static_cast<uint32_t>(v >> 32));
}

void Set16(std::string& s, size_t at, uint16_t v) {
    s.at(at) = static_cast<char>(v & 0xFF);
    s.at(at + 1) = static_cast<char>(v >> 8);
}

void Set32(std::string& s, size_t at, uint32_t v) {
    Set16(s, at, static_cast<uint16_t>(v & 0xFFFF));
    Set16(s, at + 2, static_cast<uint16_t>(v >> 16));
}

uint32_t Crc32(std::string_view data) {
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

std::string RawDeflate(std::string_view data, int level) {
    z_stream z{};
    // Negative window bits select raw deflate, with no zlib header or trailer, which is the form
    // method 8 stores.
    if (deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // deflateBound plus slack lets a single Z_FINISH complete; any result other than Z_STREAM_END
    // throws, after the stream is freed.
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

Keys KeysOf(std::string_view password) {
    Keys keys;
    for (const char c : password) UpdateKeys(keys, static_cast<uint8_t>(c));
    return keys;
}

void Encipher(Keys& keys, char* data, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Each stream byte depends on key2 alone: t has bit 1 forced on, and the byte is bits 8 to
        // 15 of t*(t^1).
        const uint32_t t = (keys.key2 | 2) & 0xFFFF;
        const auto streamByte = static_cast<uint8_t>((t * (t ^ 1)) >> 8);
        const auto plain = static_cast<uint8_t>(data[i]);
        data[i] = static_cast<char>(plain ^ streamByte);
        // The keys advance with the plaintext byte, and the same Keys object carries its state
        // across calls.
        UpdateKeys(keys, plain);
    }
}

namespace {

// The fields both headers hold, from the flag to the extra field's length.
void PutShared(std::string& s, const Header& h) {
    Put16(s, h.flag);
    Put16(s, h.method);
    Put32(s, h.dosDateTime);
    Put32(s, h.crc);
    Put32(s, h.packedSize);
    Put32(s, h.size);
    Put16(s, static_cast<uint32_t>(h.name.size()));
    Put16(s, static_cast<uint32_t>(h.extra.size()));
}

}  // namespace

std::string LocalHeader(const Header& h) {
    std::string s;
    Put32(s, platform::zipformat::kLocalHeaderSignature);
    Put16(s, h.versionNeeded);
    PutShared(s, h);
    return s + h.name + h.extra;
}

std::string CentralHeader(const Header& h) {
    std::string s;
    Put32(s, platform::zipformat::kCentralHeaderSignature);
    Put16(s, h.versionMadeBy);
    Put16(s, h.versionNeeded);
    PutShared(s, h);
    Put16(s, 0);  // comment
    Put16(s, 0);  // disk
    Put16(s, 0);  // internal attributes
    // The central fixed part is 46 bytes: a 4-byte signature, two versions, the 24 shared bytes,
    // three 2-byte fields, then attributes and offset.
    Put32(s, h.externalAttributes);
    Put32(s, h.localOffset);
    return s + h.name + h.extra;
}

std::string DataDescriptor(uint32_t crc, uint32_t packedSize, uint32_t size) {
    std::string s;
    Put32(s, platform::zipformat::kDataDescriptorSignature);
    Put32(s, crc);
    Put32(s, packedSize);
    Put32(s, size);
    return s;
}

std::string Zip64Extra(uint64_t size, uint64_t packedSize, std::optional<uint64_t> offset) {
    std::string s;
    Put16(s, 0x0001);
    // The field length is 16 for the two 64-bit sizes and 24 when an offset follows; the
    // uncompressed size comes first.
    Put16(s, offset ? 24 : 16);
    Put64(s, size);
    Put64(s, packedSize);
    if (offset) Put64(s, *offset);
    return s;
}

std::string EndOfDirectory(const EndRecord& e) {
    std::string s;
    // longOffset picks another signature value and an 8-byte offset field, growing the record from
    // 22 to 26 bytes.
    Put32(s, e.longOffset ? 0x06055B50u : platform::zipformat::kEndRecordSignature);
    Put16(s, e.thisDisk);
    Put16(s, e.directoryDisk);
    Put16(s, e.entries);
    Put16(s, e.entries);
    Put32(s, e.directorySize);
    if (e.longOffset) Put64(s, e.directoryOffset);
    else Put32(s, static_cast<uint32_t>(e.directoryOffset));
    Put16(s, e.commentLength);
    return s;
}

std::string Zip64EndOfDirectory(uint64_t entries, uint64_t directorySize, uint64_t directoryOffset) {
    std::string s;
    Put32(s, platform::zipformat::kZip64EndSignature);
    // 44 = 2+2+4+4+8+8+8+8, the bytes written after this field.
    Put64(s, 44);  // the size of the rest of the record
    Put16(s, 45);
    Put16(s, 45);
    Put32(s, 0);
    Put32(s, 0);
    Put64(s, entries);
    Put64(s, entries);
    Put64(s, directorySize);
    Put64(s, directoryOffset);
    return s;
}

std::string Zip64Locator(uint64_t recordOffset) {
    std::string s;
    Put32(s, platform::zipformat::kZip64LocatorSignature);
    Put32(s, 0);
    Put64(s, recordOffset);
    Put32(s, 1);
    return s;
}

std::string Build(const std::vector<Member>& members, const Layout& layout) {
    std::string zip = layout.prefix;
    // With adjustOffsets, offsets count from the file's first byte, prefix included; otherwise
    // they count from just after the prefix.
    const size_t base = layout.adjustOffsets ? 0 : layout.prefix.size();
    zip.append(layout.junkBeforeFirst, 'J');
    std::string central;
    for (const Member& m : members) {
        // packed replaces whatever the method would produce; otherwise method 8 deflates and any
        // other method stores content as is.
        std::string data = m.packed ? *m.packed : m.method == 8 ? RawDeflate(m.content) : m.content;
        uint16_t flag = m.flag;
        const uint32_t crc = m.crc ? *m.crc : Crc32(m.content);
        if (!m.password.empty()) {
            flag |= 1;
            // The 12-byte encryption header: fixed filler, then the byte a
            // reader checks a password against.
            std::string header(12, '\0');
            for (size_t i = 0; i < 11; ++i) header[i] = static_cast<char>(0x5A + i * 17);
            // With a descriptor the check byte is bits 8 to 15 of dosDateTime; otherwise it is the
            // CRC's top byte.
            header[11] = static_cast<char>(m.descriptor ? (m.dosDateTime >> 8) & 0xFF : crc >> 24);
            data = header + data;
            Keys keys = KeysOf(m.password);
            // The 12-byte header is enciphered with the data, so packedSize below counts it.
            Encipher(keys, data.data(), data.size());
        }
        if (m.descriptor) flag |= 8;
        const uint64_t size = m.statedSize ? *m.statedSize : m.content.size();
        const uint64_t packedSize = data.size();

        Header h;
        h.flag = flag;
        h.method = m.method;
        h.dosDateTime = m.dosDateTime;
        h.externalAttributes = m.externalAttributes;
        // localSizesToo keeps the CRC and sizes in the local header even when a descriptor
        // follows.
        const bool sizesLater = m.descriptor && !m.localSizesToo;
        h.crc = sizesLater ? 0 : crc;
        h.packedSize = sizesLater ? 0 : m.zip64Local ? 0xFFFFFFFFu : static_cast<uint32_t>(packedSize);
        h.size = sizesLater ? 0 : m.zip64Local ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
        h.name = m.localName.empty() ? m.name : m.localName;
        h.extra = m.zip64Local ? Zip64Extra(size, packedSize) : m.descriptor64 ? Zip64Extra(0, 0) : std::string();
        // Junk is subtracted: with 5 junk bytes and no prefix the first member's offset is 5-0-5 =
        // 0, before offsetDelta shifts it.
        h.localOffset =
            static_cast<uint32_t>(zip.size() - base - layout.junkBeforeFirst + static_cast<uint64_t>(m.offsetDelta));
        std::string local = LocalHeader(h);
        if (layout.headerKeys) EncipherRecord(local, *layout.headerKeys);
        zip += local + data;
        if (m.descriptor) {
            std::string descriptor;
            // An optional signature and the CRC are followed by 4- or 8-byte sizes, giving 12, 16,
            // 20 or 24 bytes in all.
            if (m.descriptorSignature) Put32(descriptor, platform::zipformat::kDataDescriptorSignature);
            Put32(descriptor, crc);
            if (m.descriptor64) {
                Put64(descriptor, packedSize);
                Put64(descriptor, size);
            } else {
                Put32(descriptor, static_cast<uint32_t>(packedSize));
                Put32(descriptor, static_cast<uint32_t>(size));
            }
            zip += descriptor;
        }

        // The same Header is reused for the central record, which always carries the real CRC and
        // sizes and m.name, so it can disagree with the local one.
        h.crc = crc;
        h.packedSize = m.zip64Central ? 0xFFFFFFFFu : static_cast<uint32_t>(packedSize);
        h.size = m.zip64Central ? 0xFFFFFFFFu : static_cast<uint32_t>(size);
        h.name = m.name;
        h.extra = m.zip64Central ? Zip64Extra(size, packedSize) : std::string();
        std::string record = CentralHeader(h);
        if (layout.headerKeys) EncipherRecord(record, *layout.headerKeys);
        central += record;
    }
    // Without an end record the archive stops after the last member, and the collected directory
    // is dropped.
    if (!layout.endRecord) return zip;

    const uint64_t centralAt = zip.size() - base;
    zip += central;
    // The signed delta can make the stated directory size smaller or larger than the real one.
    const auto directorySize = static_cast<uint32_t>(static_cast<int64_t>(central.size()) + layout.directorySizeDelta);
    if (layout.zip64) {
        zip += Zip64EndOfDirectory(members.size(), directorySize, centralAt);
        zip += Zip64Locator(centralAt + central.size());
    }
    EndRecord e;
    e.thisDisk = layout.thisDisk;
    e.directoryDisk = layout.directoryDisk;
    // With zip64 the classic fields hold their all-ones values, sending a reader to the Zip64
    // record, though a long end record keeps the real offset.
    e.entries = layout.zip64 ? 0xFFFF : static_cast<uint16_t>(members.size());
    e.directorySize = layout.zip64 ? 0xFFFFFFFFu : directorySize;
    e.longOffset = layout.longEndRecord;
    e.directoryOffset = layout.zip64 && !layout.longEndRecord ? 0xFFFFFFFFu : centralAt;
    e.commentLength = static_cast<uint16_t>(layout.comment.size());
    std::string end = EndOfDirectory(e);
    if (layout.headerKeys) EncipherRecord(end, *layout.headerKeys);
    // commentLength covers only layout.comment; the trailer follows it uncounted.
    return zip + end + layout.comment + layout.trailer;
}

}  // namespace lorvane::testzip
