// Room on the disk that holds a path, and the part of it the program never
// takes. Extracted archive members and the kept texts of documents, PDFs and
// UTF-16 files all go to the temporary folder; they stop short of a reserve
// so that the disk stays usable, and the reserve scales with the disk so a
// small temporary disk (a 512 MB tmpfs) still takes ordinary work.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lorvane::platform {

// The reserve never exceeds this, and is a tenth of a smaller disk.
inline constexpr uint64_t kMaxReserveBytes = uint64_t{1} << 30;
inline constexpr uint64_t kReserveFraction = 10;

struct DiskSpace {
    uint64_t freeBytes = 0;  // what an ordinary user may still write
    uint64_t sizeBytes = 0;  // the whole file system
};

// The disk that holds `path` (or, while it does not exist, its nearest
// parent); nullopt when the system cannot tell.
std::optional<DiskSpace> DiskSpaceAt(const std::string& path);

// The smaller of kMaxReserveBytes and a tenth of the disk's size.
uint64_t ReserveBytes(const DiskSpace& disk);

// Free bytes above the reserve (0 when the disk is at or below it); nullopt
// when the system cannot tell, which callers take as no bound.
std::optional<uint64_t> RoomAboveReserve(const std::string& path);

}  // namespace lorvane::platform
