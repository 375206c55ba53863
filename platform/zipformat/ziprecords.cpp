/*
 * Decodes each fixed-size ZIP record from a span whose static extent equals the record's size.
 * Every field is read at its offset from the header's enumerations with the little-endian helpers.
 * The 22-byte and 26-byte end records share their first fields through EndRecordStart and differ
 * only in the width of the directory offset and in where the comment length lies. No decoder
 * checks the signature: it is copied into the result for the caller to compare.
 */
#include "platform/zipformat/ziprecords.h"

#include "platform/storage/byteorder.h"

namespace lorvane::platform::zipformat {
namespace {

// No bounds check is made here; each offset used plus its field width ends within its record, for
// example zip64end::kDirectoryOffset 48 + 8 = 56.
uint16_t U16(std::span<const uint8_t> bytes, size_t at) { return platform::storage::GetLE16(bytes.data() + at); }
uint32_t U32(std::span<const uint8_t> bytes, size_t at) { return platform::storage::GetLE32(bytes.data() + at); }
uint64_t U64(std::span<const uint8_t> bytes, size_t at) { return platform::storage::GetLE64(bytes.data() + at); }

// The fields the 22-byte and the 26-byte end records share.
EndRecord EndRecordStart(std::span<const uint8_t> b) {
    // The fixed-extent spans of both end-record sizes convert to this dynamic span. It reads only
    // up to byte 16, which both records hold.
    EndRecord r;
    r.signature = U32(b, 0);
    r.thisDisk = U16(b, endrecord::kThisDisk);
    r.directoryDisk = U16(b, endrecord::kDirectoryDisk);
    r.entriesHere = U16(b, endrecord::kEntriesHere);
    r.entriesTotal = U16(b, endrecord::kEntriesTotal);
    r.directorySize = U32(b, endrecord::kDirectorySize);
    return r;
}

}  // namespace

LocalHeader DecodeLocalHeader(std::span<const uint8_t, kLocalHeaderSize> b) {
    LocalHeader h;
    h.signature = U32(b, 0);
    h.versionNeeded = U16(b, local::kVersionNeeded);
    h.flag = U16(b, local::kFlag);
    h.method = U16(b, local::kMethod);
    h.time = U16(b, local::kTime);
    h.date = U16(b, local::kDate);
    h.crc = U32(b, local::kCrc);
    h.compressedSize = U32(b, local::kCompressedSize);
    h.uncompressedSize = U32(b, local::kUncompressedSize);
    h.nameLength = U16(b, local::kNameLength);
    h.extraLength = U16(b, local::kExtraLength);
    return h;
}

CentralHeader DecodeCentralHeader(std::span<const uint8_t, kCentralHeaderSize> b) {
    CentralHeader h;
    h.signature = U32(b, 0);
    h.versionMadeBy = U16(b, central::kVersionMadeBy);
    h.versionNeeded = U16(b, central::kVersionNeeded);
    h.flag = U16(b, central::kFlag);
    h.method = U16(b, central::kMethod);
    h.time = U16(b, central::kTime);
    h.date = U16(b, central::kDate);
    h.crc = U32(b, central::kCrc);
    h.compressedSize = U32(b, central::kCompressedSize);
    h.uncompressedSize = U32(b, central::kUncompressedSize);
    h.nameLength = U16(b, central::kNameLength);
    h.extraLength = U16(b, central::kExtraLength);
    h.commentLength = U16(b, central::kCommentLength);
    h.diskNumberStart = U16(b, central::kDiskNumberStart);
    h.internalAttributes = U16(b, central::kInternalAttributes);
    h.externalAttributes = U32(b, central::kExternalAttributes);
    // Only the 32-bit field is decoded here; a value carried in the extra field is left to the
    // caller.
    h.localHeaderOffset = U32(b, central::kLocalHeaderOffset);
    return h;
}

EndRecord DecodeEndRecord(std::span<const uint8_t, kEndRecordSize> b) {
    EndRecord r = EndRecordStart(b);
    // In the 22-byte record the offset is 32 bits at 16, widened into the 64-bit field, and the
    // comment length follows at 20.
    r.directoryOffset = U32(b, endrecord::kDirectoryOffset);
    r.commentLength = U16(b, endrecord::kCommentLength);
    return r;
}

EndRecord DecodeLongEndRecord(std::span<const uint8_t, kLongEndRecordSize> b) {
    EndRecord r = EndRecordStart(b);
    // Here the offset takes 8 bytes at 16, which pushes the comment length to 24: 24 + 2 = 26
    // bytes.
    r.directoryOffset = U64(b, endrecord::kDirectoryOffset);
    r.commentLength = U16(b, endrecord::kLongCommentLength);
    return r;
}

Zip64Locator DecodeZip64Locator(std::span<const uint8_t, kZip64LocatorSize> b) {
    Zip64Locator l;
    l.signature = U32(b, 0);
    l.endDisk = U32(b, zip64locator::kEndDisk);
    l.endOffset = U64(b, zip64locator::kEndOffset);
    l.diskCount = U32(b, zip64locator::kDiskCount);
    return l;
}

Zip64End DecodeZip64End(std::span<const uint8_t, kZip64EndSize> b) {
    Zip64End e;
    e.signature = U32(b, 0);
    // Only the first 56 bytes are decoded, whatever recordSize says.
    e.recordSize = U64(b, zip64end::kRecordSize);
    e.versionMadeBy = U16(b, zip64end::kVersionMadeBy);
    e.versionNeeded = U16(b, zip64end::kVersionNeeded);
    e.thisDisk = U32(b, zip64end::kThisDisk);
    e.directoryDisk = U32(b, zip64end::kDirectoryDisk);
    e.entriesHere = U64(b, zip64end::kEntriesHere);
    e.entriesTotal = U64(b, zip64end::kEntriesTotal);
    e.directorySize = U64(b, zip64end::kDirectorySize);
    e.directoryOffset = U64(b, zip64end::kDirectoryOffset);
    return e;
}

}  // namespace lorvane::platform::zipformat
