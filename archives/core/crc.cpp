#include "archives/core/crc.h"

#include <zlib.h>

#include <limits>

namespace lorvane::archives {
namespace {

constexpr std::array<uint32_t, 256> MakeTable(uint32_t poly) {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? poly ^ (c >> 1) : c >> 1;
        t[i] = c;
    }
    return t;
}

constexpr std::array<uint32_t, 256> kCrc32 = MakeTable(0xEDB88320u);
constexpr std::array<uint32_t, 256> kCrc16 = MakeTable(0xA001u);

}  // namespace

const std::array<uint32_t, 256>& Crc32Table() { return kCrc32; }

uint32_t UpdateCrc32Register(uint32_t reg, const uint8_t* data, size_t count) {
    // zlib's crc32 complements before and after; undo both so the register
    // stays raw. It gives the same value as the byte loop, only faster.
    while (count > 0) {
        const auto chunk =
            static_cast<uInt>(count > std::numeric_limits<uInt>::max() ? std::numeric_limits<uInt>::max() : count);
        reg = ~static_cast<uint32_t>(crc32(~reg & 0xFFFFFFFFu, data, chunk));
        data += chunk;
        count -= chunk;
    }
    return reg;
}

uint32_t UpdateCrc16Register(uint32_t reg, const uint8_t* data, size_t count) {
    for (size_t i = 0; i < count; ++i) reg = kCrc16[(reg ^ data[i]) & 0xFF] ^ (reg >> 8);
    return reg;
}

uint32_t Crc32Of(const void* data, size_t count) {
    return ~UpdateCrc32Register(0xFFFFFFFFu, static_cast<const uint8_t*>(data), count);
}

}  // namespace lorvane::archives
