/*
 * Checks the CRC helpers against fixed check values, including 0 for empty input. It also shows
 * that the 32-bit register stays raw between calls: a caller starts it at 0xFFFFFFFF, feeds the
 * data in any split of blocks, and complements it only at the end to get what Crc32Of returns.
 */
#include "archives/core/crc.h"

#include <gtest/gtest.h>

#include <string>

namespace lorvane::archives {
namespace {

uint32_t Crc32(const std::string& s) { return Crc32Of(s.data(), s.size()); }

TEST(Crc, KnownValues) {
    EXPECT_EQ(Crc32("abc"), 0x352441C2u);
    EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
    EXPECT_EQ(Crc32(""), 0u);
    const std::string check = "123456789";
    EXPECT_EQ(UpdateCrc16Register(0, reinterpret_cast<const uint8_t*>(check.data()), check.size()), 0xBB3Du);
}

TEST(Crc, RegisterIsRawAndRunsOnAcrossBlocks) {
    std::string data(100000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 7 + 3);
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    uint32_t reg = 0xFFFFFFFFu;
    reg = UpdateCrc32Register(reg, p, 1);
    // The splits of 1 byte, 32767 bytes and the rest cross the 32768 mark, so the result must not
    // depend on where the blocks break.
    reg = UpdateCrc32Register(reg, p + 1, 32767);
    reg = UpdateCrc32Register(reg, p + 32768, data.size() - 32768);
    EXPECT_EQ(~reg, Crc32Of(p, data.size()));
    // The byte loop of the table, as the cipher uses it.
    uint32_t slow = 0xFFFFFFFFu;
    for (uint8_t b : data) slow = Crc32Table()[(slow ^ b) & 0xFF] ^ (slow >> 8);
    EXPECT_EQ(slow, reg);
}

}  // namespace
}  // namespace lorvane::archives
