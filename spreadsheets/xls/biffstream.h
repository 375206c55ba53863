// A cursor over the bytes of a BIFF record stream: the workbook stream of
// a compound file or a whole plain BIFF file. It reads one record header
// and one record's data at a time and never hands out a partial read: a
// stream that ends inside a header or a record reports the end instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/storage/bytesource.h"

namespace lorvane::spreadsheets::xls {

class BiffStream {
public:
    explicit BiffStream(const platform::storage::ByteSource& source) : source_(source), size_(source.Size()) {}

    uint64_t Position() const { return position_; }
    uint64_t Size() const { return size_; }
    bool AtEnd() const { return position_ >= size_; }
    // Any position; reads past the end fail.
    void Seek(uint64_t position) { position_ = position; }
    void Skip(uint64_t n) { position_ = n > UINT64_MAX - position_ ? UINT64_MAX : position_ + n; }

    // The 4-byte header (type, length). False, with the position unchanged,
    // when fewer than 4 bytes are left.
    bool ReadHeader(uint16_t& type, uint16_t& length);
    // Exactly n bytes into buffer. False, with the position at the end, when
    // the stream ends first; the buffer's content is then not to be used.
    bool ReadData(uint8_t* buffer, size_t n);

private:
    const platform::storage::ByteSource& source_;
    uint64_t size_;
    uint64_t position_ = 0;
};

}  // namespace lorvane::spreadsheets::xls
