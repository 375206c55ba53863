// The header, folder and file records of one cabinet, read by the layer
// itself: libmspack hides which files run on from or into the neighbouring
// cabinets of a set, and the notifications depend on it. Every count, size
// and offset comes from the file and is checked before it is used.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archives/cablib/cabcontext.h"

namespace lorvane::archives::cablib {

// Folder indexes of files that run across cabinets.
inline constexpr uint16_t kContinuedFromPrev = 0xFFFD;
inline constexpr uint16_t kContinuedToNext = 0xFFFE;
inline constexpr uint16_t kContinuedPrevAndNext = 0xFFFF;

struct FileRecord {
    uint32_t size = 0;
    uint32_t offset = 0;  // in its folder's unpacked data
    uint16_t folder = 0;
    uint16_t date = 0;
    uint16_t time = 0;
    uint16_t attribs = 0;
    std::string name;  // raw bytes

    bool FromPrevious() const { return folder == kContinuedFromPrev || folder == kContinuedPrevAndNext; }
    bool IntoNext() const { return folder == kContinuedToNext || folder == kContinuedPrevAndNext; }
};

struct CabinetRecords {
    uint32_t cabinetSize = 0;
    uint16_t folderCount = 0;
    uint16_t setId = 0;
    uint16_t index = 0;
    uint16_t flags = 0;
    std::string prevName, prevDisk, nextName, nextDisk;
    std::vector<FileRecord> files;

    bool HasPrev() const { return (flags & 0x0001) != 0; }
    bool HasNext() const { return (flags & 0x0002) != 0; }
    // The first folder holds data that began in the previous cabinet.
    bool FirstFolderContinued() const;
    // The folder a file lies in, counted in this cabinet (files running into
    // the next cabinet lie in the last one, those from the previous in the
    // first).
    uint16_t FolderOf(const FileRecord& file) const;
};

// LORVANE_CAB_ERROR_NONE, or the error that makes the file unusable.
int ReadCabinetRecords(const CabContext& context, const std::string& path, CabinetRecords& records);

// Checks the fixed header at the handle's current start; fills `info`.
bool ReadCabinetInfo(const CabContext& context, intptr_t handle, lorvane_cab_info* info);

}  // namespace lorvane::archives::cablib
