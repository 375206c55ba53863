// Where a member read from its local header alone ends when its sizes and
// CRC follow its data (flag bit 3). Without a central directory the walk
// over local headers may go past such a member only where its end is
// proven; a "next local header" seen in its data proves nothing, as a
// stored archive inside the archive holds them too, and neither does a data
// descriptor alone: a member's data may begin with the one an empty member
// has (12 or 20 zero bytes), or hold a whole one made up, which deflated
// data carries verbatim in a stored block.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "archives/core/streams.h"

namespace lorvane::archives {

struct TTrailingSizes {
    enum class TEnd : uint8_t {
        kFound,     // the data descriptor after the data, and the values below
        kUnknown,   // no proven end: damaged or unread data, or a method not looked into
        kTooLarge,  // no end within the member size bound
        kCut,       // the file ends before the end: nothing follows the member
    };
    TEnd end = TEnd::kUnknown;
    uint32_t crc = 0;
    uint64_t compressed = 0;
    uint64_t uncompressed = 0;
    uint32_t descriptorSize = 0;  // the data descriptor's bytes, which follow the data
    uint64_t inflated = 0;        // what finding the end inflated
};

// How far the search for an end goes: the bytes of stored data looked
// through, and the bytes deflated data is inflated to.
struct TTrailingBounds {
    uint64_t stored = 0;
    uint64_t inflated = 0;
};

// What a record that may follow a member's data is.
enum class TNextRecord : uint8_t {
    kLocalHeader,  // the next member
    kDirectory,    // a central header, an end record (32- or 64-bit) or the ZIP64 locator
    kOther,        // nothing a member is followed by
};
TNextRecord NextRecordOf(uint32_t signature);

// Whether the last `count` bytes of the file, 1 to 3, may begin one of the
// directory's records: a directory cut there ends the members as a whole
// one does, though "P" and "PK" may as well begin a local header.
bool BeginsDirectory(const uint8_t* bytes, size_t count);

// The end of a member is proven by a data descriptor (with or without its
// signature, 32- or 64-bit sizes, the 64-bit ones first for a member whose
// local header has a ZIP64 field) whose CRC and sizes are those of the data
// before it and which is followed by the next local header, the directory
// or the end of the file, or by the file's last 1 to 3 bytes where those
// may begin the directory. Stored data (method 0) ends at the first such
// descriptor. Deflated data (method 8) is inflated, without being written,
// to the end of its stream, where such a descriptor must be; failing that,
// one there whose sizes match ends it, its CRC being tested when the member
// is extracted, as with a directory. Other methods are not looked into.
// More than `bounds` allow without an end gives kTooLarge. `keepGoing` is
// asked after every block and ends the search (kUnknown) when it answers
// false.
//
// kCut is given only where the file ends before the member's end, so that
// nothing after it is lost. Stored data: the scan reached the end of the
// file without meeting a descriptor whose compressed size is the length of
// the data before it, whatever its CRC, and whose uncompressed size is that
// length too or which the file holds 64-bit sizes' room for (the start of a
// 64-bit descriptor that the file ends inside reads as a 32-bit one whose
// uncompressed size is the high half of the compressed one); a damaged
// descriptor is no cut. Deflated data: the inflater wanted bytes past the
// end of the file, or the stream ended where the rest of the file is
// shorter than a descriptor of the CRC and sizes inflated and begins one.
// A read that fails is no end of the file.
//
// One finder serves a walk: it keeps its buffers and its inflater from one
// member to the next, which thousands of small members would otherwise
// spend more on than on themselves.
class TTrailingSizesFinder {
public:
    TTrailingSizesFinder();
    ~TTrailingSizesFinder();
    TTrailingSizesFinder(const TTrailingSizesFinder&) = delete;
    TTrailingSizesFinder& operator=(const TTrailingSizesFinder&) = delete;

    TTrailingSizes Find(TStream32& stream, int64_t dataAt, uint32_t method, bool zip64Field,
                        const TTrailingBounds& bounds, const std::function<bool()>& keepGoing);

private:
    struct TInflater;
    TTrailingSizes InflateToEnd(TStream32& s, int64_t dataAt, bool zip64Field, uint64_t bound,
                                const std::function<bool()>& keepGoing);

    std::unique_ptr<TInflater> inflater_;
};

// The length of a data descriptor at `at` that repeats the CRC and sizes a
// local header gave already (a writer that sets bit 3 and fills in the
// local header too); nullopt where there is none.
std::optional<uint32_t> RepeatedDescriptorAt(TStream32& stream, int64_t at, uint32_t crc, uint64_t compressed,
                                             uint64_t uncompressed, bool zip64Field);

}  // namespace lorvane::archives
