// Writes small RAR 4 archives with stored members, for cases no sample
// shows: old-style volume names, hostile names, damaged sizes, links.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lorvane::rartest {

struct Member {
    std::string name;  // the name field as stored (raw bytes)
    std::string data;
    uint8_t host = 2;  // 2 Windows, 3 Unix
    uint32_t attr = 0x20;
    uint32_t dosTime = 0x5A8C6B2E;  // 2025-04-12 13:25:28
    uint16_t flags = 0;             // extra file flags, e.g. 0x00E0 directory, 0x0200 Unicode name, 0x0004 encrypted
    uint8_t unpVer = 29;
    uint8_t method = 0x30;            // stored
    std::optional<uint32_t> crc;      // the stored CRC, when not the data's
    std::optional<uint64_t> unpSize;  // the stated size, when not the data's
    bool largeSizes = false;
};

struct Options {
    uint16_t mainFlags = 0;
    bool endBlock = true;
};

// A stored member with default attributes.
Member Stored(std::string name, std::string data);

uint32_t Crc32(const std::string& data);

// One archive.
std::string StoredArchive(const std::vector<Member>& members, const Options& options = {});

// A volume set: every volume holds at most `dataPerVolume` bytes of member
// data, members split where they cross. With `newNumbering` the main
// headers say so; the end blocks tell whether a volume follows.
std::vector<std::string> StoredVolumes(const std::vector<Member>& members, size_t dataPerVolume, bool newNumbering,
                                       bool endBlocks = true);

}  // namespace lorvane::rartest
