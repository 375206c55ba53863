// Builds ZIP archives in memory for the extractor tests, each carrying one
// exact fault or feature: any method with given packed bytes, deflate
// through zlib, traditional encryption, wrong CRCs and sizes, ZIP64 extras
// in one header only, data descriptors, data in front, moved local headers,
// end records that point elsewhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ziptest {

struct Member {
    std::string name;
    std::string content;                 // the uncompressed bytes
    uint16_t method = 0;                 // 0 stored, 8 deflated by zlib, else `packed`
    std::optional<std::string> packed;   // the data as stored, for other methods
    uint16_t flag = 0;
    std::string password;                // traditional encryption (sets bit 0)
    uint32_t externalAttributes = 0x20;
    std::optional<uint32_t> crc;         // the stored CRC (default: the content's)
    std::optional<uint64_t> statedSize;  // the stored uncompressed size
    bool descriptor = false;             // bit 3: CRC and sizes 0 locally, a data descriptor follows the data
    bool zip64Central = false;           // sizes 0xFFFFFFFF in the central header with a ZIP64 extra
    bool zip64Local = false;             // the same in the local header
    std::string localName;               // the local header's name when it differs
    int64_t offsetDelta = 0;             // added to the stored local header offset
    uint32_t dosDateTime = 0x52643EC4u;  // 2021-03-04 07:54:08
};

inline Member Make(std::string name, std::string content, uint16_t method = 0) {
    Member m;
    m.name = std::move(name);
    m.content = std::move(content);
    m.method = method;
    return m;
}

struct Layout {
    std::string prefix;         // bytes in front of the archive
    bool adjustOffsets = true;  // stored offsets count the prefix
    size_t junkBeforeFirst = 0;  // bytes before the first local header that local offsets do not count
    uint16_t thisDisk = 0;
    uint16_t directoryDisk = 0;
    bool endRecord = true;      // without one only local headers remain
};

std::string Build(const std::vector<Member>& members, const Layout& layout = {});

// The same deflate data zlib writes for a ZIP member (raw, window 15).
std::string RawDeflate(const std::string& data);

}  // namespace ziptest
