// Where a member read from its local header alone ends when its sizes and
// CRC follow its data (flag bit 3). Without a central directory the walk
// over local headers may go past such a member only where its end is
// proven; a "next local header" seen in its data proves nothing, as a
// stored archive inside the archive holds them too.
#pragma once

#include <cstdint>
#include <functional>

#include "archives/core/streams.h"

namespace lorvane::archives {

struct TTrailingSizes {
    enum class TEnd : uint8_t {
        kFound,     // the data descriptor after the data, and the values below
        kUnknown,   // no proven end: damaged, cut off, or a method not looked into
        kTooLarge,  // no end within the member size bound
    };
    TEnd end = TEnd::kUnknown;
    uint32_t crc = 0;
    uint64_t compressed = 0;
    uint64_t uncompressed = 0;
    uint32_t descriptorSize = 0;  // the data descriptor's bytes, which follow the data
};

// Deflated data (method 8) must end, and be followed by a data descriptor,
// with or without its signature and with 32- or 64-bit sizes (64-bit ones
// first for a member whose local header has a ZIP64 field), whose sizes
// match it. Stored data (method 0) ends at the first such descriptor whose
// CRC and sizes agree with the bytes before it. Other methods are not looked
// into. More than `bound` bytes of data, or of deflated output, without an
// end give kTooLarge. `keepGoing` is asked after every block read and ends
// the search (kUnknown) when it answers false.
TTrailingSizes FindTrailingSizes(TStream32& stream, int64_t dataAt, uint32_t method, bool zip64Field, uint64_t bound,
                                 const std::function<bool()>& keepGoing);

}  // namespace lorvane::archives
