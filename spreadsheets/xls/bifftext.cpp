/*
 * Text and number decoding for BIFF record bytes. Every reader clips its count with Available to
 * what the record holds past the offset, so an offset at or past the end yields an empty result
 * and no read outside the record. ErrorText and DecodeRK work on values alone, without a record.
 */
#include "spreadsheets/xls/bifftext.h"

#include <cstring>

#include "platform/text/cp1252.h"

namespace lorvane::spreadsheets::xls {
namespace {

// How many bytes from `offset` the record holds, at most `want`.
size_t Available(const RecordView& rec, size_t offset, size_t want) {
    // For example, with length 10, offset 8 and want 5, left is 2, so 2 is returned.
    if (offset >= rec.length) return 0;
    const size_t left = rec.length - offset;
    return want < left ? want : left;
}

}  // namespace

std::string ReadRawBytes(const RecordView& rec, size_t offset, size_t count) {
    const size_t n = Available(rec, offset, count);
    if (n == 0) return {};
    return std::string(reinterpret_cast<const char*>(rec.data + offset), n);
}

std::u16string ReadByteString(const RecordView& rec, size_t offset, size_t count, bool eightBit) {
    if (eightBit) {
        // The zero byte is skipped only when it lies inside the record.
        if (rec.U8(offset) == 0 && rec.Has(offset, 1)) ++offset;
        return platform::AnsiToWide(ReadRawBytes(rec, offset, count));
    }
    const size_t start = offset + 1;
    // Doubling count could overflow, so a huge count becomes SIZE_MAX and Available clips it. An
    // odd leftover byte is dropped: 5 bytes give 2 characters.
    const size_t chars = Available(rec, start, count > SIZE_MAX / 2 ? SIZE_MAX : count * 2) / 2;
    std::u16string wide(chars, u'\0');
    for (size_t i = 0; i < chars; ++i) wide[i] = static_cast<char16_t>(rec.U16(start + 2 * i));
    return platform::AnsiToWide(platform::WideToAnsi(wide));
}

std::u16string ReadUnicodeString(const RecordView& rec, size_t offset, size_t byteCount, bool wide) {
    const size_t n = Available(rec, offset, byteCount);
    std::u16string out;
    if (wide) {
        out.resize(n / 2);
        for (size_t i = 0; i < n / 2; ++i) out[i] = static_cast<char16_t>(rec.U16(offset + 2 * i));
    } else {
        out.resize(n);
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<char16_t>(rec.data[offset + i]);
    }
    return out;
}

std::string ErrorText(int code) {
    switch (code) {
        case 0: return "#NULL!";
        case 7: return "#DIV/0!";
        case 15: return "#VALUE!";
        case 23: return "#REF!";
        case 29: return "#NAME?";
        case 36: return "#NUM!";
        case 42: return "#N/A";
        default: return "Unknown error code " + std::to_string(code);
    }
}

double DecodeRK(uint32_t rk) {
    double value = 0;
    if (rk & 0x02) {
        // For example, rk 0x1F7 has bits 1 and 0 set. 0x1F4 read as signed is 500, dividing by 4
        // gives 125, and bit 0 then divides it to 1.25.
        value = static_cast<double>(static_cast<int32_t>(rk & 0xFFFFFFFCu)) / 4.0;
    } else {
        // The 30 bits become the top of a double whose low 32 bits are zero, so 0x3FF00000 gives
        // 1.0.
        const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&value, &bits, sizeof value);
    }
    if (rk & 0x01) value /= 100.0;
    return value;
}

}  // namespace lorvane::spreadsheets::xls
