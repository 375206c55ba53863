// Where a member read from its local header alone ends when its sizes and
// CRC follow its data (flag bit 3). Without a central directory the walk
// over local headers may go past such a member only where its end is
// proven; a "next local header" seen in its data proves nothing, as a
// stored archive inside the archive holds them too, and neither does a data
// descriptor alone: a member's data may begin with the one an empty member
// has (12 or 20 zero bytes), or hold a whole one made up.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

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

// What a record that may follow a member's data is.
enum class TNextRecord : uint8_t {
    kLocalHeader,  // the next member
    kDirectory,    // a central header, an end record (32- or 64-bit) or the ZIP64 locator
    kOther,        // nothing a member is followed by
};
TNextRecord NextRecordOf(uint32_t signature);

// The end of a member is proven by a data descriptor (with or without its
// signature, 32- or 64-bit sizes, the 64-bit ones first for a member whose
// local header has a ZIP64 field) that is followed by the next local
// header, the directory or the end of the file, and whose sizes agree with
// the data before it: for stored data (method 0) its CRC and both sizes,
// for deflated data (method 8) its compressed size, the rest being checked
// when the member is extracted, as with a directory. Other methods are not
// looked into. More than `bound` bytes of data without an end give
// kTooLarge. `keepGoing` is asked after every block read and ends the
// search (kUnknown) when it answers false.
TTrailingSizes FindTrailingSizes(TStream32& stream, int64_t dataAt, uint32_t method, bool zip64Field, uint64_t bound,
                                 const std::function<bool()>& keepGoing);

// The length of a data descriptor at `at` that repeats the CRC and sizes a
// local header gave already (a writer that sets bit 3 and fills in the
// local header too); nullopt where there is none.
std::optional<uint32_t> RepeatedDescriptorAt(TStream32& stream, int64_t at, uint32_t crc, uint64_t compressed,
                                             uint64_t uncompressed, bool zip64Field);

}  // namespace lorvane::archives
