// The first section of an OLE property set, the format of the
// "\005SummaryInformation" and "\005DocumentSummaryInformation" streams of a
// compound file. The .doc and .xls readers fill their document properties
// from it, each turning the values into its own types.
//
// Layout: the section's offset is the 32-bit value at byte 44; at that
// offset + 4 stands the property count, then that many pairs of a 32-bit
// identifier and a 32-bit value offset relative to the section; a value
// starts with its 32-bit type. All little-endian.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>

#include "platform/storage/bytesource.h"

namespace lorvane::platform::storage {

// The value types that are read; every other type is passed over.
inline constexpr uint32_t kVtI4 = 3;
inline constexpr uint32_t kVtLpstr = 30;
inline constexpr uint32_t kVtFiletime = 64;

// No bound on a string's byte count but the end of the stream.
inline constexpr uint32_t kAnyStringBytes = std::numeric_limits<uint32_t>::max();

struct OleProperty {
    uint32_t id = 0;
    uint32_t type = 0;  // kVtI4, kVtLpstr or kVtFiletime
    // The value's bytes: 4 of a VT_I4, the counted bytes of a VT_LPSTR (its
    // terminating zero included as stored), 8 of a VT_FILETIME.
    std::string value;

    // The little-endian number of the first 4 or 8 bytes of `value`, which
    // must hold them.
    uint32_t U32() const;
    uint64_t U64() const;
};

// Hands each property of the first section of `stream` to `property`, in
// the order of the section's list. Every offset and count is checked
// against the stream: a value that lies outside it, or a string counted
// longer than `maxStringBytes`, is passed over, and a list that runs past
// the stream ends the section quietly, so a damaged set yields fewer
// properties, never an error. A read error of the source is thrown on.
void ReadPropertySection(const ByteSource& stream, uint32_t maxStringBytes,
                         const std::function<void(const OleProperty&)>& property);

}  // namespace lorvane::platform::storage
