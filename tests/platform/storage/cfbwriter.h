// A small compound-file writer for the tests: lays out a valid version 3 or
// 4 file in memory from a tree of storages and streams, and tells where
// its tables and entries lie so a test can damage them.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace lorvane::cfbtest {

struct Node {
    std::u16string name;
    bool storage = false;
    std::string data;            // a stream's content
    std::vector<Node> children;  // a storage's elements
};

inline Node StreamNode(std::u16string name, std::string data) {
    return Node{std::move(name), false, std::move(data), {}};
}
inline Node StorageNode(std::u16string name, std::vector<Node> children) {
    return Node{std::move(name), true, {}, std::move(children)};
}

struct Options {
    int version = 3;
    // FAT sectors beyond the needed ones (all free), to push the FAT's own
    // list past the header into DIFAT sectors.
    uint32_t extraFatSectors = 0;
};

struct Image {
    std::string bytes;
    uint32_t sectorSize = 512;
    std::vector<uint32_t> fatSectors;
    std::vector<uint32_t> difatSectors;
    std::vector<uint32_t> dirSectors;
    std::vector<uint32_t> miniFatSectors;
    std::map<std::u16string, uint32_t> ids;  // directory id by name (names unique per test)

    uint64_t SectorOffset(uint32_t sector) const { return (static_cast<uint64_t>(sector) + 1) * sectorSize; }
    uint64_t DirEntryOffset(uint32_t id) const;
    uint64_t FatEntryOffset(uint32_t sector) const;
    uint64_t MiniFatEntryOffset(uint32_t miniSector) const;
    uint32_t StartOf(const std::u16string& name) const;

    uint32_t Get32(uint64_t offset) const;
    void Put32(uint64_t offset, uint32_t value);
    void Put64(uint64_t offset, uint64_t value);
};

Image WriteCompoundFile(const std::vector<Node>& rootChildren, const Options& options = {});

}  // namespace lorvane::cfbtest
