// How much one extraction may write. A few kilobytes of archive can declare
// members of many gigabytes, or name one member's data many times over; these
// bounds keep what one archive writes to what is worth searching and leave
// the disk usable. Each bound is a field, so a test can lower it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/files/freespace.h"

namespace lorvane::archives {

// The search passes files larger than this over, so a member that declares
// more is not extracted, and none is written past it.
inline constexpr uint64_t kMaxMemberBytes = uint64_t{1} << 30;
// All members of one archive together.
inline constexpr uint64_t kMaxArchiveBytes = uint64_t{4} << 30;
// Free space is asked again after this much was written since the last
// answer, so a disk others fill meanwhile is noticed.
inline constexpr uint64_t kFreeSpaceRecheckBytes = uint64_t{64} << 20;

// The room above the free-space reserve on the disk of a folder; nullopt
// when the system cannot tell, which leaves the other bounds and the disk's
// own full answer.
using TRoomQuery = std::function<std::optional<uint64_t>(const std::string& folder)>;

struct TExtractBudget {
    uint64_t maxMemberBytes = kMaxMemberBytes;
    uint64_t maxArchiveBytes = kMaxArchiveBytes;
    // The part of the room this archive may take, so that one archive cannot
    // starve those after it; the search sets it for each archive.
    uint64_t shareBytes = UINT64_MAX;
    TRoomQuery roomAt = platform::RoomAboveReserve;
};

}  // namespace lorvane::archives
