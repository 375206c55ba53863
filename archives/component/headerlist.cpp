/*
 * Keeps owned copies of fixed-size records and optional blobs, so callers may reuse their buffers
 * after Add returns.
 */
#include "archives/component/headerlist.h"

#include <new>

namespace lorvane::archives {

bool THeaderObj::Add(const void* record, const void* blob, uint16_t blobLength) {
    try {
        const auto* r = static_cast<const uint8_t*>(record);
        std::vector<uint8_t> copy(recordSize_);
        // A null record still stores recordSize zero bytes; only a zero record size leaves an
        // empty copy, which Items reports as nullptr.
        if (r && recordSize_) copy.assign(r, r + recordSize_);
        // Blobs live apart from records, so a blob's index matches its record's only when every
        // Add passed one.
        if (blobLength != 0 && blob) {
            const auto* b = static_cast<const uint8_t*>(blob);
            blobs_.emplace_back(b, b + blobLength);
        }
        records_.push_back(std::move(copy));
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

const uint8_t* THeaderObj::Items(size_t index) const {
    return index < records_.size() && !records_[index].empty() ? records_[index].data() : nullptr;
}

void THeaderObj::Clear() {
    records_.clear();
    blobs_.clear();
}

}  // namespace lorvane::archives
