// The ZIP extractor's member list: one 16-byte record per listed member
// and, in central-directory mode, a copy of its central header whose size
// fields carry their ZIP64 values, followed by their high parts and the
// member's stored name.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/zipformat/ziprecords.h"

namespace lorvane::archives {

struct TZipEntry {
    uint32_t attributes = 0;  // external attributes (0 in local-header mode)
    uint16_t disk = 0;        // disk number start (1 in local-header mode)
    uint8_t folder = 0;       // a folder entry
    uint8_t unused = 0;
    int64_t position = 0;  // the local header's absolute position
};
static_assert(sizeof(TZipEntry) == 16, "the member list holds 16-byte records");

// The 46-byte central header, then the 16-bit high parts of the
// compressed size, the uncompressed size and the local header offset; the
// stored name follows.
constexpr size_t kCentralBlobSize = platform::zipformat::kCentralHeaderSize + 6;

// Sizes and offsets from an archive are taken up to this bound, so sums
// and positions never overflow.
constexpr uint64_t kMaxMemberSize = uint64_t{1} << 62;

inline void PutLe16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
    PutLe16(p, static_cast<uint16_t>(v));
    PutLe16(p + 2, static_cast<uint16_t>(v >> 16));
}

}  // namespace lorvane::archives
