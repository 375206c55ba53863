// The member list an extractor builds while it lists an archive: copies of
// fixed-size records and, for the records that come with one, a copy of a
// byte blob (e.g. a member's central header).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace lorvane::archives {

class THeaderObj {
public:
    explicit THeaderObj(size_t recordSize = 0) : recordSize_(recordSize) {}
    // Appends a copy of `record` (recordSize bytes) and, when blobLength is
    // not 0 and blob is given, of the blob; false when memory runs out.
    bool Add(const void* record, const void* blob, uint16_t blobLength);
    // The record copy at `index`, or nullptr outside the list.
    const uint8_t* Items(size_t index) const;
    // The blob copies, in the order they were added (only calls that passed
    // one have an entry).
    const std::vector<std::vector<uint8_t>>& Blobs() const { return blobs_; }
    size_t Count() const { return records_.size(); }
    size_t RecordSize() const { return recordSize_; }
    void Clear();
    void Done() { Clear(); }

protected:
    size_t recordSize_;
    std::vector<std::vector<uint8_t>> records_;
    std::vector<std::vector<uint8_t>> blobs_;
};

// The ZIP extractor's member list: 16-byte records.
class TUnBaseHeaderObj : public THeaderObj {
public:
    TUnBaseHeaderObj() : THeaderObj(16) {}
    void Init() {
        recordSize_ = 16;
        Clear();
    }
};

}  // namespace lorvane::archives
