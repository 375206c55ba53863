// The ZIP records as the archive components read them (their layouts are
// the format's, zipformat/ziprecords.h), with the header-enciphered variant
// whose signatures read "PL" and "PN": its records are enciphered after the
// signature with the traditional cipher, started from a fixed key triple.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "archives/core/arctypes.h"
#include "archives/core/streams.h"
#include "archives/core/zipcipher.h"
#include "platform/zipformat/ziprecords.h"

namespace lorvane::archives {

// Answers `kind` (htLocal, htCentral or htEnding) when `value` is one of the
// signatures accepted for it, else htNone. `enciphered` tells whether the
// record's bytes after the signature are enciphered ("PL", "PN" forms).
THeaderType ClassifyZipSignature(uint32_t value, THeaderType kind, bool& enciphered);
// 22 or 26 for an end record signature, else 0.
size_t EndRecordSizeOf(uint32_t signature);

// The high parts of the sizes and of the local header offset that extra
// fields add to the 32-bit header fields.
struct THighParts {
    uint16_t compressed = 0;
    uint16_t uncompressed = 0;
    uint16_t offset = 0;
};

// The 32-bit size and offset fields of a header, which extra fields replace.
struct TZipSizeFields {
    uint32_t compressed = 0;
    uint32_t uncompressed = 0;
    uint32_t localOffset = 0;  // central headers only
    THighParts highs;

    uint64_t Compressed() const { return compressed | (static_cast<uint64_t>(highs.compressed) << 32); }
    uint64_t Uncompressed() const { return uncompressed | (static_cast<uint64_t>(highs.uncompressed) << 32); }
    uint64_t LocalOffset() const { return localOffset | (static_cast<uint64_t>(highs.offset) << 32); }
};

enum class TExtraMode : uint8_t { emLocal, emCentral };

// Walks an extra field. ZIP64 (0x0001) values are taken only for header
// fields holding 0xFFFFFFFF and only while a whole value lies inside the
// block: the low 32 bits replace the field, the next 16 become its high part
// (sizes reach 48 bits). A 0x0064 block is taken only when it holds all its
// high parts (4 bytes local, 6 central). A block longer than what is left
// ends the walk.
void ParseExtraFields(const uint8_t* extra, size_t length, TZipSizeFields& fields, TExtraMode mode);
// Reads `length` bytes from the stream and walks them.
void ReadExtraFields(TStream32& stream, size_t length, TZipSizeFields& fields, TExtraMode mode);
// Reads a name field: at most its first 255 bytes, cut at a zero byte.
std::string ReadName(TStream32& stream, size_t length);

// Loads the header key into the cipher and deciphers record[4..size);
// false, changing nothing, without a key. The name that follows a record is
// deciphered by continuing the same cipher run.
bool DecryptZipHeader(TZipCipher& cipher, const std::optional<TZipKeys>& headerKey, uint8_t* record, size_t size);

}  // namespace lorvane::archives
