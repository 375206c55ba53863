/*
 * Measures a path's file system with statvfs and derives the free bytes left above a reserve.
 */
#include "platform/files/freespace.h"

#include <sys/statvfs.h>

#include <algorithm>

namespace lorvane::platform {

std::optional<DiskSpace> DiskSpaceAt(const std::string& path) {
    // A folder not made yet lies on the disk of its nearest existing parent.
    std::string at = path;
    while (!at.empty()) {
        struct statvfs st {};
        if (::statvfs(at.c_str(), &st) == 0) {
            // Counts are in f_frsize units: 1000 available blocks of 4096 bytes give 4096000
            // bytes.
            const auto unit = static_cast<uint64_t>(st.f_frsize);
            return DiskSpace{static_cast<uint64_t>(st.f_bavail) * unit, static_cast<uint64_t>(st.f_blocks) * unit};
        }
        while (!at.empty() && at.back() == '/') at.pop_back();
        const size_t slash = at.rfind('/');
        if (slash == std::string::npos) break;
        at.resize(slash + 1);
    }
    return std::nullopt;
}

// A 4 GiB disk keeps 429496729 bytes back; disks of 10 GiB or more keep 1 GiB.
uint64_t ReserveBytes(const DiskSpace& disk) { return std::min(kMaxReserveBytes, disk.sizeBytes / kReserveFraction); }

std::optional<uint64_t> RoomAboveReserve(const std::string& path) {
    const std::optional<DiskSpace> disk = DiskSpaceAt(path);
    if (!disk) return std::nullopt;
    const uint64_t reserve = ReserveBytes(*disk);
    // Free space of 300 against a reserve of 400 gives 0, not a wrapped value.
    return disk->freeBytes > reserve ? disk->freeBytes - reserve : 0;
}

}  // namespace lorvane::platform
