// How much one extraction may write. A few kilobytes of archive can declare
// members of many gigabytes, or name one member's data many times over; these
// bounds keep what one archive writes to what is worth searching and leave
// the disk usable. Each bound is a field, so a test can lower it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace lorvane::archives {

// The search passes files larger than this over, so a member that declares
// more is not extracted, and none is written past it.
inline constexpr uint64_t kMaxMemberBytes = uint64_t{1} << 30;
// All members of one archive together.
inline constexpr uint64_t kMaxArchiveBytes = uint64_t{4} << 30;
// Free space that extraction never takes from the extraction folder's disk.
inline constexpr uint64_t kMinFreeBytes = uint64_t{1} << 30;
// Free space is asked again after this much was written since the last
// answer, so a disk others fill meanwhile is noticed.
inline constexpr uint64_t kFreeSpaceRecheckBytes = uint64_t{64} << 20;

struct TExtractBudget {
    uint64_t maxMemberBytes = kMaxMemberBytes;
    uint64_t maxArchiveBytes = kMaxArchiveBytes;
    uint64_t minFreeBytes = kMinFreeBytes;
};

// The bytes an ordinary user may still write on the disk that holds `path`
// (or, while it does not exist, its nearest parent); nullopt when the system
// cannot tell.
std::optional<uint64_t> FreeBytesAt(const std::string& path);

}  // namespace lorvane::archives
