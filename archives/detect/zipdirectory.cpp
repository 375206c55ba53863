#include "archives/detect/zipdirectory.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <span>
#include <vector>

#include "archives/core/bytes.h"
#include "archives/detect/zipheaders.h"

namespace lorvane::archives {

using platform::zipformat::kCentralHeaderSize;
using platform::zipformat::kEndRecordSize;
using platform::zipformat::kLocalHeaderSize;
using platform::zipformat::kLongEndRecordSize;
using platform::zipformat::kZip64EndSize;
using platform::zipformat::kZip64LocatorSize;

namespace {

constexpr int64_t kWindow = 32768;
// How far from the end an end record is looked for by its comment: the
// longest comment (65535 bytes) and the record in front of it.
constexpr int64_t kCommentReach = 65536 + static_cast<int64_t>(kEndRecordSize);

// Reads exactly `count` bytes at `pos`; false for a position outside the
// file or a short read.
bool ReadAt(TStream32& s, int64_t size, int64_t pos, uint8_t* out, size_t count) {
    if (pos < 0 || pos > size || static_cast<int64_t>(count) > size - pos) return false;
    if (s.Seek(pos, soFromBeginning) != pos) return false;
    return s.ReadFully(out, static_cast<int>(count)) == static_cast<int>(count);
}

bool IsCentral(const uint8_t* p) {
    bool enc = false;
    return ClassifyZipSignature(Le32(p), THeaderType::htCentral, enc) == THeaderType::htCentral;
}

// a - b for an unsigned stored value, or -1 when it does not fit.
int64_t Minus(int64_t a, uint64_t b) {
    if (b > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return -1;
    return a - static_cast<int64_t>(b);
}

// Whether an end record signature starts at buf[i] (file position
// windowStart + i) whose comment length takes it exactly to the end of the
// file. An enciphered record is looked at deciphered, which needs the key.
bool CommentEndsFileAt(const std::vector<uint8_t>& buf, int got, int i, int64_t windowStart, int64_t size,
                       TZipCipher& cipher, const std::optional<TZipKeys>& headerKey) {
    if (buf[static_cast<size_t>(i)] != 'P') return false;
    const uint32_t signature = Le32(&buf[static_cast<size_t>(i)]);
    const size_t length = EndRecordSizeOf(signature);
    if (length == 0 || static_cast<size_t>(got - i) < length) return false;
    std::array<uint8_t, kLongEndRecordSize> record{};
    std::memcpy(record.data(), &buf[static_cast<size_t>(i)], length);
    bool enciphered = false;
    ClassifyZipSignature(signature, THeaderType::htEnding, enciphered);
    if (enciphered && !DecryptZipHeader(cipher, headerKey, record.data(), length)) return false;
    const std::span<const uint8_t, kLongEndRecordSize> bytes(record);
    const uint16_t comment = length == kLongEndRecordSize
                                 ? platform::zipformat::DecodeLongEndRecord(bytes).commentLength
                                 : platform::zipformat::DecodeEndRecord(bytes.first<kEndRecordSize>()).commentLength;
    return windowStart + i + static_cast<int64_t>(length) + comment == size;
}

int64_t ForwardScan(TStream32& s, int64_t size, int64_t window, TZipDirectory& d) {
    std::vector<uint8_t> block(static_cast<size_t>(window));
    for (int64_t b = 0; b < 4 && b * window < size; ++b) {
        if (s.Seek(b * window, soFromBeginning) != b * window) break;
        const int got = s.ReadFully(block.data(), static_cast<int>(window));
        for (int k = 0; k + 4 <= got; ++k) {
            if (block[static_cast<size_t>(k)] != 'P') continue;
            bool enc = false;
            if (ClassifyZipSignature(Le32(&block[static_cast<size_t>(k)]), THeaderType::htLocal, enc) ==
                THeaderType::htLocal) {
                d.found = THeaderTypeState::Only(THeaderType::htLocal);
                return b * window + k;
            }
        }
        if (got < window) break;
    }
    return -1;
}

}  // namespace

TZipDirectory ScanZipEnd(TStream32& stream) {
    TZipCipher cipher;
    return ScanZipEnd(stream, cipher, std::nullopt);
}

namespace {

enum class TLocated {
    kDirectory,  // a central header where the end record says, or right before it
    kEmpty,      // the end record declares an empty directory
    kNothing,    // no central header where the end record points
    kEnciphered  // an enciphered record and no header key
};

// Takes the end record whose signature starts at file position P (its bytes
// in buf[hit..]) and looks for the central directory it points at, filling
// `d` as it goes. The ZIP64 records in front of it are read from the file,
// as they may lie before the bytes searched for the end record.
TLocated Locate(TStream32& s, int64_t size, const std::vector<uint8_t>& buf, int got, int hit, int64_t P,
                TZipCipher& cipher, const std::optional<TZipKeys>& headerKey, TZipDirectory& d) {
    d.found = THeaderTypeState::Only(THeaderType::htEnding);
    const uint32_t endSig = Le32(&buf[static_cast<size_t>(hit)]);
    d.endRecordSize = EndRecordSizeOf(endSig);
    std::memcpy(d.endRecord.data(), &buf[static_cast<size_t>(hit)],
                std::min<size_t>(d.endRecordSize, static_cast<size_t>(got - hit)));
    bool enciphered = false;
    ClassifyZipSignature(endSig, THeaderType::htEnding, enciphered);
    if (enciphered && !DecryptZipHeader(cipher, headerKey, d.endRecord.data(), d.endRecordSize)) {
        d.enciphered = true;
        return TLocated::kEnciphered;
    }
    const std::span<const uint8_t, kLongEndRecordSize> endBytes(d.endRecord);
    const platform::zipformat::EndRecord end =
        d.endRecordSize == kLongEndRecordSize ? platform::zipformat::DecodeLongEndRecord(endBytes)
                                              : platform::zipformat::DecodeEndRecord(endBytes.first<kEndRecordSize>());
    d.thisDisk = end.thisDisk;
    d.directoryDisk = end.directoryDisk;
    d.directorySize = end.directorySize;
    d.directoryOffset = end.directoryOffset;
    uint64_t entries = end.entriesTotal;

    // ZIP64 locator and end record right in front of the end record.
    bool zip64 = false;
    uint64_t zip64RecordOffset = 0;
    const int64_t locatorAt = P - static_cast<int64_t>(kZip64LocatorSize);
    if (ReadAt(s, size, locatorAt, d.locator.data(), kZip64LocatorSize) &&
        Le32(d.locator.data()) == platform::zipformat::kZip64LocatorSignature) {
        d.found.Add(THeaderType::htLocator);
        zip64RecordOffset = platform::zipformat::DecodeZip64Locator(d.locator).endOffset;
        if (ReadAt(s, size, locatorAt - static_cast<int64_t>(kZip64EndSize), d.end64.data(), kZip64EndSize) &&
            Le32(d.end64.data()) == platform::zipformat::kZip64EndSignature) {
            d.found.Add(THeaderType::htEnding64);
            zip64 = true;
            const platform::zipformat::Zip64End end64 = platform::zipformat::DecodeZip64End(d.end64);
            d.thisDisk = end64.thisDisk;
            d.directoryDisk = end64.directoryDisk;
            d.directorySize = end64.directorySize;
            d.directoryOffset = end64.directoryOffset;
            entries = end64.entriesTotal;
        } else {
            d.end64.fill(0);
        }
    } else {
        d.locator.fill(0);
    }

    // Where the directory should be, and where it is when the offsets were
    // not adjusted for data in front: right before the records that follow it.
    const int64_t directoryEnd = zip64 ? P - static_cast<int64_t>(kZip64LocatorSize + kZip64EndSize) : P;
    if (entries == 0 && d.directorySize == 0) {
        // Nothing to check, and nothing to list.
        d.start = directoryEnd;
        return TLocated::kEmpty;
    }
    int64_t Q;
    if (d.endRecordSize == kLongEndRecordSize) {
        Q = d.directoryOffset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                ? -1
                : static_cast<int64_t>(d.directoryOffset);
    } else if (zip64) {
        Q = zip64RecordOffset > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())
                ? -1
                : Minus(static_cast<int64_t>(zip64RecordOffset), d.directorySize);
    } else {
        Q = Minus(P, d.directorySize);
    }
    uint8_t central[kCentralHeaderSize];
    if (!ReadAt(s, size, Q, central, sizeof central) || !IsCentral(central)) {
        Q = Minus(directoryEnd, d.directorySize);
        if (!ReadAt(s, size, Q, central, sizeof central) || !IsCentral(central)) return TLocated::kNothing;
    }

    const int64_t shift = Minus(Q, d.directoryOffset);
    d.sfxOffset = shift < 0 || shift > size ? 0 : shift;
    d.found.Add(THeaderType::htCentral);
    d.start = Q;
    std::memcpy(d.firstCentral.data(), central, kCentralHeaderSize);
    bool centralEnciphered = false;
    ClassifyZipSignature(Le32(central), THeaderType::htCentral, centralEnciphered);
    if (centralEnciphered && !DecryptZipHeader(cipher, headerKey, d.firstCentral.data(), kCentralHeaderSize)) {
        d.enciphered = true;
        return TLocated::kEnciphered;
    }
    const platform::zipformat::CentralHeader c = platform::zipformat::DecodeCentralHeader(d.firstCentral);
    TZipSizeFields fields;
    fields.compressed = c.compressedSize;
    fields.uncompressed = c.uncompressedSize;
    fields.localOffset = c.localHeaderOffset;
    if (fields.localOffset == 0xFFFFFFFFu && !centralEnciphered) {
        const int64_t extraAt = Q + static_cast<int64_t>(kCentralHeaderSize) + c.nameLength;
        if (s.Seek(extraAt, soFromBeginning) == extraAt)
            ReadExtraFields(s, c.extraLength, fields, TExtraMode::emCentral);
    }
    const int64_t local = static_cast<int64_t>(fields.LocalOffset()) + d.sfxOffset;
    uint8_t header[kLocalHeaderSize];
    bool localEnciphered = false;
    if (ReadAt(s, size, local, header, sizeof header) &&
        ClassifyZipSignature(Le32(header), THeaderType::htLocal, localEnciphered) == THeaderType::htLocal) {
        d.found.Add(THeaderType::htLocal);
        std::memcpy(d.firstLocal.data(), header, kLocalHeaderSize);
    }
    return TLocated::kDirectory;
}

}  // namespace

TZipDirectory ScanZipEnd(TStream32& s, TZipCipher& cipher, const std::optional<TZipKeys>& headerKey) {
    const int64_t size = s.Size();
    if (size <= 0) return {};
    const int64_t window = size <= kWindow ? size - 1 : kWindow;
    if (window < 4) return {};
    // The first byte stays out of reach, as it does for the nearest signature.
    const int64_t span = std::min(size - 1, kCommentReach);
    const int64_t windowStart = size - span;
    std::vector<uint8_t> buf(static_cast<size_t>(span));
    if (s.Seek(windowStart, soFromBeginning) != windowStart) return {};
    const int got = s.ReadFully(buf.data(), static_cast<int>(span));
    if (got < 4) return {};

    // An end record whose comment ends the file is taken, nearest the end
    // first, only when what it points at is there: a stored member may hold
    // such a record, and one whose ZIP64 records or directory are missing
    // would read as an empty archive.
    for (int i = got - 4; i >= 0; --i) {
        if (!CommentEndsFileAt(buf, got, i, windowStart, size, cipher, headerKey)) continue;
        TZipDirectory d;
        const TLocated located = Locate(s, size, buf, got, i, windowStart + i, cipher, headerKey, d);
        if (located == TLocated::kDirectory || located == TLocated::kEmpty) return d;
    }
    // Else the signature nearest the end within the last window, whatever
    // it points at.
    const int lowest = static_cast<int>(std::max<int64_t>(0, span - window));
    for (int i = got - 4; i >= lowest; --i) {
        if (buf[static_cast<size_t>(i)] != 'P' || EndRecordSizeOf(Le32(&buf[static_cast<size_t>(i)])) == 0) continue;
        TZipDirectory d;
        const TLocated located = Locate(s, size, buf, got, i, windowStart + i, cipher, headerKey, d);
        // No directory where the end record says: the local headers are
        // what is left to list.
        if (located == TLocated::kNothing) d.start = ForwardScan(s, size, window, d);
        return d;
    }
    return {};
}

}  // namespace lorvane::archives
