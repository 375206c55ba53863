// What the RAR component's header walk keeps of each member it finds: the
// high halves of its sizes, its raw name field when the name is a Unicode
// one, and the values the member loop checks against (stored CRC, DOS time,
// host system and attributes), and whether the run would make a file of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lorvane::archives {

struct TRarWalkEntry {
    uint32_t highPacked = 0;
    uint32_t highUnpacked = 0;
    std::string nameRecord;  // the whole name field, for a Unicode name only
    uint16_t flags = 0;
    uint8_t host = 0;
    uint32_t attributes = 0;
    uint32_t crc = 0;  // of the last part seen, for a member split over volumes
    uint32_t dosTime = 0;
    uint64_t packed = 0;
    uint64_t unpacked = 0;
    // Neither a folder nor a link, and chosen by the masks: the run would
    // make a file of it.
    bool wanted = false;

    bool UnicodeName() const { return (flags & 0x0200) != 0; }
    bool ContinuesInNext() const { return (flags & 0x0002) != 0; }
    // Host 3 keeps a Unix mode in the attributes.
    bool IsFolder() const { return host == 3 ? (attributes & 0x4000) != 0 : (attributes & 0x10) != 0; }
    // A symbolic link made on Unix; the run never makes one.
    bool IsLink() const { return host == 3 && (attributes & 0170000) == 0120000; }
};

class THighFileSizes {
public:
    void Clear() { entries_.clear(); }
    void Add(TRarWalkEntry entry) { entries_.push_back(std::move(entry)); }
    size_t Count() const { return entries_.size(); }
    const TRarWalkEntry& Get(size_t index) const { return entries_.at(index); }
    TRarWalkEntry& Last() { return entries_.back(); }

private:
    std::vector<TRarWalkEntry> entries_;
};

}  // namespace lorvane::archives
