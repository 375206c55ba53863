// Following a chain of sectors through an allocation table (the FAT or the
// mini FAT) without trusting it.
#pragma once

#include <cstdint>
#include <vector>

namespace lorvane::platform::storage {

inline constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
inline constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
inline constexpr uint32_t kFreeSector = 0xFFFFFFFF;

// The sectors of the chain that starts at `start`, at most `maxLength` of
// them. Only sectors below `validCount` (which must not exceed
// table.size()) belong to the file; a chain that names any other sector, or
// special value other than its end mark, throws BadSectorChain, and one that
// comes back to a sector it passed throws SectorChainCycle. A start of
// "end of chain" or "free" is an empty chain. The walk visits each sector at
// most once, so it ends after at most validCount steps.
std::vector<uint32_t> FollowChain(const std::vector<uint32_t>& table, uint32_t validCount, uint32_t start,
                                  uint64_t maxLength);

}  // namespace lorvane::platform::storage
