// Writes ZIP archives for the tests and the benchmarks: ordinary ones, and
// the malformed or unusual ones that real tools refuse to write (wrong CRCs
// and sizes, any method with given packed bytes, ZIP64 extras in one header
// only, data in front, moved records, enciphered headers). Every number is
// little-endian, as the format has it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lorvane::testzip {

// Numbers appended to `s`, or written over the bytes of `s` at `at`.
void Put16(std::string& s, uint32_t v);
void Put32(std::string& s, uint32_t v);
void Put64(std::string& s, uint64_t v);
void Set16(std::string& s, size_t at, uint16_t v);
void Set32(std::string& s, size_t at, uint32_t v);

uint32_t Crc32(std::string_view data);
// Raw deflate data (no zlib header, window 15), as a ZIP member holds it.
std::string RawDeflate(std::string_view data, int level = 6);

// The traditional PKWARE cipher. The writer has its own, so that a test of
// the readers' cipher does not check that cipher against itself.
struct Keys {
    uint32_t key0 = 0x12345678u;
    uint32_t key1 = 0x23456789u;
    uint32_t key2 = 0x34567890u;
};
Keys KeysOf(std::string_view password);
// Enciphers in place, moving `keys` on.
void Encipher(Keys& keys, char* data, size_t count);

// 2021-03-04 07:54:08.
constexpr uint32_t kDosDateTime = 0x52643EC4u;

// What a local and a central header say of one member.
struct Header {
    uint16_t versionMadeBy = 20;
    uint16_t versionNeeded = 20;
    uint16_t flag = 0;
    uint16_t method = 0;
    uint32_t dosDateTime = kDosDateTime;
    uint32_t crc = 0;
    uint32_t packedSize = 0;
    uint32_t size = 0;
    std::string name{};
    std::string extra{};
    uint32_t externalAttributes = 0x20;
    uint32_t localOffset = 0;  // central header only
};

// From the signature to the end of the extra field.
std::string LocalHeader(const Header& h);
// Without a comment, on disk 0.
std::string CentralHeader(const Header& h);
// With its signature.
std::string DataDescriptor(uint32_t crc, uint32_t packedSize, uint32_t size);
// The ZIP64 extended information field: sizes, and the offset when given.
std::string Zip64Extra(uint64_t size, uint64_t packedSize, std::optional<uint64_t> offset = std::nullopt);

struct EndRecord {
    uint16_t thisDisk = 0;
    uint16_t directoryDisk = 0;
    uint16_t entries = 0;  // on this disk and in all
    uint32_t directorySize = 0;
    uint64_t directoryOffset = 0;
    bool longOffset = false;  // signature 0x06055B50 and a 64-bit offset
    uint16_t commentLength = 0;
};
// The end of central directory record, without its comment.
std::string EndOfDirectory(const EndRecord& e);
// The ZIP64 end record (version 45, disk 0) and its locator (one disk).
std::string Zip64EndOfDirectory(uint64_t entries, uint64_t directorySize, uint64_t directoryOffset);
std::string Zip64Locator(uint64_t recordOffset);

struct Member {
    std::string name{};
    std::string content{};                // the uncompressed bytes
    uint16_t method = 8;                  // 8 deflated by zlib, 0 stored, else `packed`
    std::optional<std::string> packed{};  // the data as stored, whatever the method
    uint16_t flag = 0;
    std::string password{};  // traditional encryption (sets bit 0)
    uint32_t externalAttributes = 0x20;
    std::optional<uint32_t> crc{};         // the stored CRC (default: the content's)
    std::optional<uint64_t> statedSize{};  // the stored uncompressed size
    bool descriptor = false;               // bit 3: CRC and sizes 0 locally, a data descriptor after the data
    bool descriptorSignature = true;       // the descriptor starts with its signature
    bool descriptor64 = false;             // 64-bit sizes in it, and a ZIP64 field of zeros in the local header
    bool localSizesToo = false;            // with a descriptor: the local header keeps its CRC and sizes (Info-ZIP)
    bool zip64Central = false;             // sizes 0xFFFFFFFF in the central header with a ZIP64 extra
    bool zip64Local = false;               // the same in the local header
    std::string localName{};               // the local header's name when it differs
    int64_t offsetDelta = 0;               // added to the stored local header offset
    uint32_t dosDateTime = kDosDateTime;
};

struct Layout {
    std::string prefix{};        // bytes in front of the archive
    bool adjustOffsets = true;   // stored offsets count the prefix
    size_t junkBeforeFirst = 0;  // bytes before the first local header that local offsets do not count
    uint16_t thisDisk = 0;
    uint16_t directoryDisk = 0;
    bool endRecord = true;             // without one only the local headers and data remain
    std::string comment{};             // the archive comment (length field set)
    std::string trailer{};             // bytes after the comment
    bool zip64 = false;                // a ZIP64 end record and locator, 0xFFFF.. in the end record
    bool longEndRecord = false;        // see EndRecord::longOffset
    int64_t directorySizeDelta = 0;    // added to the stored directory size
    std::optional<Keys> headerKeys{};  // enciphers every record after its signature ("PL")
};

std::string Build(const std::vector<Member>& members, const Layout& layout = {});

}  // namespace lorvane::testzip
