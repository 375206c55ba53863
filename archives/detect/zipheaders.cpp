/*
 * Shared helpers for reading ZIP headers. ClassifyZipSignature and EndRecordSizeOf sort a 32-bit
 * signature. ParseExtraFields and ReadExtraFields add high parts to a header's 32-bit sizes and
 * offset. ReadName reads a name field. DecryptZipHeader deciphers a record after its signature.
 * None of these keeps state, but the cipher passed to DecryptZipHeader carries its key stream on
 * to whatever the caller deciphers next.
 */
#include "archives/detect/zipheaders.h"

#include <algorithm>
#include <vector>

#include "archives/core/bytes.h"

namespace lorvane::archives {

// Local and central signatures are matched loosely: the low byte must be 'P', the upper 16 bits
// must equal the standard signature's, and the second byte may be 'K' to 'N', with 'L' and 'N'
// marking enciphered records. End records accept only four exact values, two of them enciphered.
THeaderType ClassifyZipSignature(uint32_t value, THeaderType kind, bool& enciphered) {
    enciphered = false;
    const uint32_t second = (value >> 8) & 0xFF;
    if ((value & 0xFF) != 'P') return THeaderType::htNone;
    switch (kind) {
        case THeaderType::htLocal:
        case THeaderType::htCentral: {
            const uint32_t signature = kind == THeaderType::htLocal ? platform::zipformat::kLocalHeaderSignature
                                                                    : platform::zipformat::kCentralHeaderSignature;
            const uint32_t tail = signature & 0xFFFF0000u;
            if ((value & 0xFFFF0000u) != tail || second < 'K' || second > 'N') return THeaderType::htNone;
            enciphered = second == 'L' || second == 'N';
            return kind;
        }
        case THeaderType::htEnding:
            if (value == platform::zipformat::kEndRecordSignature || value == 0x06055B50u) return kind;
            if (value == 0x06054C50u || value == 0x06055C50u) {
                enciphered = true;
                return kind;
            }
            return THeaderType::htNone;
        default: return THeaderType::htNone;
    }
}

size_t EndRecordSizeOf(uint32_t signature) {
    if (signature == platform::zipformat::kEndRecordSignature || signature == 0x06054C50u)
        return platform::zipformat::kEndRecordSize;
    if (signature == 0x06055B50u || signature == 0x06055C50u) return platform::zipformat::kLongEndRecordSize;
    return 0;
}

void ParseExtraFields(const uint8_t* extra, size_t length, TZipSizeFields& fields, TExtraMode mode) {
    size_t pos = 0;
    // pos never passes length, because a block is skipped over only after it is known to fit, so
    // length - pos cannot wrap.
    while (length - pos >= 4) {
        const uint16_t id = Le16(extra + pos);
        const size_t size = Le16(extra + pos + 2);
        pos += 4;
        if (size > length - pos) break;
        const uint8_t* block = extra + pos;
        if (id == 0x0001) {
            size_t at = 0;
            const auto take = [&](uint32_t& field, uint16_t& high) {
                // Values are consumed in the order uncompressed, compressed, offset, and only for
                // marked fields. If only the compressed size holds 0xFFFFFFFF, it takes the first
                // eight bytes of the block.
                if (field != 0xFFFFFFFFu || size - at < 8) return;
                field = Le32(block + at);
                high = Le16(block + at + 4);
                at += 8;
            };
            take(fields.uncompressed, fields.highs.uncompressed);
            take(fields.compressed, fields.highs.compressed);
            if (mode == TExtraMode::emCentral) take(fields.localOffset, fields.highs.offset);
        } else if (id == 0x0064) {
            const size_t need = mode == TExtraMode::emLocal ? 4 : 6;
            if (size >= need) {
                fields.highs.compressed = Le16(block);
                fields.highs.uncompressed = Le16(block + 2);
                if (mode == TExtraMode::emCentral) fields.highs.offset = Le16(block + 4);
            }
        }
        pos += size;
    }
}

void ReadExtraFields(TStream32& stream, size_t length, TZipSizeFields& fields, TExtraMode mode) {
    length = std::min<size_t>(length, 0xFFFF);
    std::vector<uint8_t> extra(length);
    const int got = stream.ReadFully(extra.data(), static_cast<int>(length));
    // A failed read counts as zero bytes, so nothing is parsed and the fields stay as they were.
    ParseExtraFields(extra.data(), static_cast<size_t>(std::max(got, 0)), fields, mode);
}

std::string ReadName(TStream32& stream, size_t length) {
    char buffer[256] = {};
    stream.ReadFully(buffer, static_cast<int>(std::min<size_t>(length, 255)));
    return std::string(buffer);
}

bool DecryptZipHeader(TZipCipher& cipher, const std::optional<TZipKeys>& headerKey, uint8_t* record, size_t size) {
    if (!headerKey) return false;
    cipher.Keys() = *headerKey;
    // A record of four bytes or fewer holds only its signature, so nothing is deciphered, yet the
    // key is still loaded and true returned.
    if (size > 4) cipher.DecipherBuffer(record + 4, size - 4);
    return true;
}

}  // namespace lorvane::archives
