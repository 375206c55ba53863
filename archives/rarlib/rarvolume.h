// One volume of a RAR 1.5 to 4 archive as the layer sees it before libarchive
// reads it: where the archive starts, the main header's flags, the file
// blocks and whether the set goes on in another volume. The walk reads every
// header size from the headers, always moves forward and never reads outside
// the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lorvane::archives::rarlib {

struct FileBlock {
    uint16_t flags = 0;
    uint64_t packSize = 0;
    uint64_t unpSize = 0;
    uint8_t host = 0;
    uint32_t crc = 0;
    uint32_t dosTime = 0;
    uint8_t unpVer = 0;
    uint8_t method = 0;
    uint32_t attr = 0;
    std::string rawName;  // the whole name field

    bool ContinuedFromPrevious() const { return (flags & 0x0001) != 0; }
    bool ContinuesInNext() const { return (flags & 0x0002) != 0; }
    bool Encrypted() const { return (flags & 0x0004) != 0; }
    bool Directory() const { return (flags & 0x00E0) == 0x00E0; }
    // Needs the data of the members before it (solid), directories aside.
    bool Solid() const { return (flags & 0x0010) != 0 && !Directory(); }
    bool UnicodeName() const { return (flags & 0x0200) != 0; }
};

enum class VolumeKind { Rar4, Rar5, Rar14, NotRar, CannotOpen };

struct VolumeInfo {
    VolumeKind kind = VolumeKind::NotRar;
    uint64_t archiveStart = 0;
    uint16_t mainFlags = 0;
    std::vector<FileBlock> files;
    bool hasEndBlock = false;
    uint16_t endFlags = 0;
    // The walk stopped before the end of the file on no end block: on a
    // block cut short, or bytes that are no block.
    bool cutShort = false;

    bool IsVolume() const { return (mainFlags & 0x0001) != 0; }
    bool Solid() const { return (mainFlags & 0x0008) != 0; }
    bool NewNumbering() const { return (mainFlags & 0x0010) != 0; }
    bool EncryptedHeaders() const { return (mainFlags & 0x0080) != 0; }
    // Whether the set goes on after this volume: the end block says so, or,
    // for volumes without one (RAR 2), the last file block is cut.
    bool NeedsNext() const;
};

// More file blocks than this in one volume are not listed: the walk keeps
// its memory in proportion to what can be extracted in practice.
inline constexpr size_t kMaxFileBlocks = 1000000;

VolumeInfo ReadVolume(const std::string& path);

}  // namespace lorvane::archives::rarlib
