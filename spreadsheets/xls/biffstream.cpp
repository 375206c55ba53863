/*
 * Reads BIFF record headers and record data from a ByteSource at the cursor, checking the bytes
 * left before each read so that a short stream never yields a partial read.
 */
#include "spreadsheets/xls/biffstream.h"

namespace lorvane::spreadsheets::xls {

bool BiffStream::ReadHeader(uint16_t& type, uint16_t& length) {
    if (position_ >= size_ || size_ - position_ < 4) return false;
    uint8_t header[4];
    if (source_.ReadAt(position_, header, 4) != 4) return false;
    // The fields are little-endian: the bytes 0x09, 0x08 give 0x0809.
    type = static_cast<uint16_t>(header[0] | header[1] << 8);
    length = static_cast<uint16_t>(header[2] | header[3] << 8);
    position_ += 4;
    return true;
}

bool BiffStream::ReadData(uint8_t* buffer, size_t n) {
    if (n == 0) return true;
    // The first test makes the subtraction safe, because a Seek or Skip can leave the position
    // past the size.
    if (position_ >= size_ || size_ - position_ < n) {
        position_ = size_;
        return false;
    }
    const size_t got = source_.ReadAt(position_, buffer, n);
    if (got != n) {
        position_ = size_;
        return false;
    }
    position_ += n;
    return true;
}

}  // namespace lorvane::spreadsheets::xls
