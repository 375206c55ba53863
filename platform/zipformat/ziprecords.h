// The fixed parts of the ZIP records (PKWARE APPNOTE 4.3, little-endian):
// their signatures, sizes and field offsets, and a decoder for each from the
// record's bytes. What follows a record (name, extra field, comment), where
// a record is looked for and what a reader makes of damaged fields are the
// readers' own: the document readers' member reader and the archive
// components differ there on purpose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace lorvane::platform::zipformat {

inline constexpr uint32_t kLocalHeaderSignature = 0x04034B50u;     // "PK\3\4"
inline constexpr uint32_t kCentralHeaderSignature = 0x02014B50u;   // "PK\1\2"
inline constexpr uint32_t kEndRecordSignature = 0x06054B50u;       // "PK\5\6"
inline constexpr uint32_t kZip64LocatorSignature = 0x07064B50u;    // "PK\6\7"
inline constexpr uint32_t kZip64EndSignature = 0x06064B50u;        // "PK\6\6"
inline constexpr uint32_t kDataDescriptorSignature = 0x08074B50u;  // "PK\7\x08"

inline constexpr size_t kLocalHeaderSize = 30;
inline constexpr size_t kCentralHeaderSize = 46;
inline constexpr size_t kEndRecordSize = 22;
// Some writers' end record whose directory offset takes 8 bytes, moving the
// comment length behind it.
inline constexpr size_t kLongEndRecordSize = 26;
inline constexpr size_t kZip64LocatorSize = 20;
inline constexpr size_t kZip64EndSize = 56;

// Field offsets from the start of each record (the signature is at 0).
namespace local {
enum : size_t {
    kVersionNeeded = 4,
    kFlag = 6,
    kMethod = 8,
    kTime = 10,
    kDate = 12,
    kCrc = 14,
    kCompressedSize = 18,
    kUncompressedSize = 22,
    kNameLength = 26,
    kExtraLength = 28,
};
}  // namespace local

namespace central {
enum : size_t {
    kVersionMadeBy = 4,
    kVersionNeeded = 6,
    kFlag = 8,
    kMethod = 10,
    kTime = 12,
    kDate = 14,
    kCrc = 16,
    kCompressedSize = 20,
    kUncompressedSize = 24,
    kNameLength = 28,
    kExtraLength = 30,
    kCommentLength = 32,
    kDiskNumberStart = 34,
    kInternalAttributes = 36,
    kExternalAttributes = 38,
    kLocalHeaderOffset = 42,
};
}  // namespace central

namespace endrecord {
enum : size_t {
    kThisDisk = 4,
    kDirectoryDisk = 6,
    kEntriesHere = 8,
    kEntriesTotal = 10,
    kDirectorySize = 12,
    kDirectoryOffset = 16,
    kCommentLength = 20,
    kLongCommentLength = 24,  // in the 26-byte record
};
}  // namespace endrecord

namespace zip64locator {
enum : size_t {
    kEndDisk = 4,
    kEndOffset = 8,
    kDiskCount = 16,
};
}  // namespace zip64locator

namespace zip64end {
enum : size_t {
    kRecordSize = 4,
    kVersionMadeBy = 12,
    kVersionNeeded = 14,
    kThisDisk = 16,
    kDirectoryDisk = 20,
    kEntriesHere = 24,
    kEntriesTotal = 32,
    kDirectorySize = 40,
    kDirectoryOffset = 48,
};
}  // namespace zip64end

struct LocalHeader {
    uint32_t signature = 0;
    uint16_t versionNeeded = 0;
    uint16_t flag = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;

    // Date in the high half, time in the low one, as the record holds them.
    uint32_t DosDateTime() const { return static_cast<uint32_t>(date) << 16 | time; }
};

struct CentralHeader {
    uint32_t signature = 0;
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint16_t flag = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
    uint16_t commentLength = 0;
    uint16_t diskNumberStart = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localHeaderOffset = 0;

    uint32_t DosDateTime() const { return static_cast<uint32_t>(date) << 16 | time; }
};

struct EndRecord {
    uint32_t signature = 0;
    uint16_t thisDisk = 0;
    uint16_t directoryDisk = 0;
    uint16_t entriesHere = 0;
    uint16_t entriesTotal = 0;
    uint32_t directorySize = 0;
    uint64_t directoryOffset = 0;  // 32 bits in the 22-byte record
    uint16_t commentLength = 0;
};

struct Zip64Locator {
    uint32_t signature = 0;
    uint32_t endDisk = 0;
    uint64_t endOffset = 0;
    uint32_t diskCount = 0;
};

struct Zip64End {
    uint32_t signature = 0;
    uint64_t recordSize = 0;
    uint16_t versionMadeBy = 0;
    uint16_t versionNeeded = 0;
    uint32_t thisDisk = 0;
    uint32_t directoryDisk = 0;
    uint64_t entriesHere = 0;
    uint64_t entriesTotal = 0;
    uint64_t directorySize = 0;
    uint64_t directoryOffset = 0;
};

// The `size` bytes at `p` as a record's bytes; the caller has made sure they
// are there.
template <size_t size>
std::span<const uint8_t, size> RecordBytes(const void* p) {
    return std::span<const uint8_t, size>(static_cast<const uint8_t*>(p), size);
}

// The fields of the record whose bytes are given, whatever its signature
// says: telling a record from other bytes is the caller's part.
LocalHeader DecodeLocalHeader(std::span<const uint8_t, kLocalHeaderSize> bytes);
CentralHeader DecodeCentralHeader(std::span<const uint8_t, kCentralHeaderSize> bytes);
EndRecord DecodeEndRecord(std::span<const uint8_t, kEndRecordSize> bytes);
EndRecord DecodeLongEndRecord(std::span<const uint8_t, kLongEndRecordSize> bytes);
Zip64Locator DecodeZip64Locator(std::span<const uint8_t, kZip64LocatorSize> bytes);
Zip64End DecodeZip64End(std::span<const uint8_t, kZip64EndSize> bytes);

}  // namespace lorvane::platform::zipformat
