// Little-endian field access within one record's data. Every getter reads
// only inside the record: a field that lies (partly) past its end reads as
// 0, so a short record can never expose bytes of an earlier, longer one.
// Handlers still check Has() for their fixed fields and ignore a record
// that is too short.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace lorvane::spreadsheets::xls {

struct RecordView {
    const uint8_t* data = nullptr;
    size_t length = 0;

    bool Has(size_t offset, size_t n) const { return offset <= length && n <= length - offset; }

    uint8_t U8(size_t offset) const { return Has(offset, 1) ? data[offset] : 0; }
    uint16_t U16(size_t offset) const {
        return Has(offset, 2) ? static_cast<uint16_t>(data[offset] | (data[offset + 1] << 8)) : 0;
    }
    uint32_t U32(size_t offset) const {
        if (!Has(offset, 4)) return 0;
        return static_cast<uint32_t>(data[offset]) | static_cast<uint32_t>(data[offset + 1]) << 8 |
               static_cast<uint32_t>(data[offset + 2]) << 16 | static_cast<uint32_t>(data[offset + 3]) << 24;
    }
    double F64(size_t offset) const {
        if (!Has(offset, 8)) return 0;
        uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = bits << 8 | data[offset + static_cast<size_t>(i)];
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
};

}  // namespace lorvane::spreadsheets::xls
