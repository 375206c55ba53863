/*
 * Walks an allocation table from a start sector, keeping one seen flag per valid sector, and stops
 * at the end mark or after maxLength sectors.
 */
#include "platform/storage/sectorchain.h"

#include "platform/storage/storageerror.h"

namespace lorvane::platform::storage {

std::vector<uint32_t> FollowChain(const std::vector<uint32_t>& table, uint32_t validCount, uint32_t start,
                                  uint64_t maxLength) {
    std::vector<uint32_t> chain;
    if (validCount > table.size()) validCount = static_cast<uint32_t>(table.size());
    if (start == kEndOfChain || start == kFreeSector) return chain;
    std::vector<bool> seen(validCount, false);
    uint32_t sector = start;
    // Reaching maxLength stops the walk without an end mark, and an early end mark gives a short
    // chain, which Stream's size clamp absorbs.
    while (chain.size() < maxLength) {
        if (sector == kEndOfChain) break;
        // kFreeSector is the largest uint32_t, so when it appears mid-chain it always fails this
        // test.
        if (sector >= validCount) {
            throw StorageError(StorageErrc::BadSectorChain,
                               "The compound file is damaged: a sector chain points outside the file");
        }
        if (seen[sector]) {
            throw StorageError(StorageErrc::SectorChainCycle,
                               "The compound file is damaged: a sector chain runs in a loop");
        }
        seen[sector] = true;
        chain.push_back(sector);
        sector = table[sector];
    }
    return chain;
}

}  // namespace lorvane::platform::storage
