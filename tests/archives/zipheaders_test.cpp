#include "archives/detect/zipheaders.h"

#include <gtest/gtest.h>

#include <string>

namespace lorvane::archives {
namespace {

TEST(ZipHeaders, SignatureClassification) {
    const struct {
        uint32_t value;
        THeaderType kind;
        THeaderType expected;
        bool enciphered;
    } cases[] = {
        {0x04034B50u, THeaderType::htLocal, THeaderType::htLocal, false},
        {0x04034C50u, THeaderType::htLocal, THeaderType::htLocal, true},
        {0x04034D50u, THeaderType::htLocal, THeaderType::htLocal, false},
        {0x04034E50u, THeaderType::htLocal, THeaderType::htLocal, true},
        {0x04034F50u, THeaderType::htLocal, THeaderType::htNone, false},
        {0x02014B50u, THeaderType::htLocal, THeaderType::htNone, false},
        {0x02014E50u, THeaderType::htCentral, THeaderType::htCentral, true},
        {0x06054B50u, THeaderType::htEnding, THeaderType::htEnding, false},
        {0x06054C50u, THeaderType::htEnding, THeaderType::htEnding, true},
        {0x06055B50u, THeaderType::htEnding, THeaderType::htEnding, false},
        {0x06055C50u, THeaderType::htEnding, THeaderType::htEnding, true},
        {0x06054D50u, THeaderType::htEnding, THeaderType::htNone, false},
    };
    for (const auto& c : cases) {
        bool enc = !c.enciphered;
        EXPECT_EQ(ClassifyZipSignature(c.value, c.kind, enc), c.expected) << std::hex << c.value;
        EXPECT_EQ(enc, c.enciphered) << std::hex << c.value;
    }
    EXPECT_EQ(EndRecordSizeOf(0x06054B50u), 22u);
    EXPECT_EQ(EndRecordSizeOf(0x06055C50u), 26u);
}

std::string Block(uint16_t id, const std::string& data) {
    std::string b;
    b += static_cast<char>(id & 0xFF);
    b += static_cast<char>(id >> 8);
    b += static_cast<char>(data.size() & 0xFF);
    b += static_cast<char>(data.size() >> 8);
    return b + data;
}

std::string Le(uint64_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}

TZipSizeFields Walk(const std::string& extra, TExtraMode mode, uint32_t fill = 0xFFFFFFFFu) {
    TZipSizeFields f;
    f.compressed = f.uncompressed = f.localOffset = fill;
    ParseExtraFields(reinterpret_cast<const uint8_t*>(extra.data()), extra.size(), f, mode);
    return f;
}

TEST(ZipHeaders, Zip64ValuesReplaceOnlyMarkedFieldsAndReach48Bits) {
    // Uncompressed, compressed, offset; the top 16 bits of each are dropped.
    const std::string z64 =
        Block(0x0001, Le(0xABCD000123456789ull, 8) + Le(0x0000000200000010ull, 8) + Le(0x0000000300000020ull, 8));
    TZipSizeFields c = Walk(z64, TExtraMode::emCentral);
    EXPECT_EQ(c.Uncompressed(), 0x000123456789ull);
    EXPECT_EQ(c.Compressed(), 0x000200000010ull);
    EXPECT_EQ(c.LocalOffset(), 0x000300000020ull);
    // Local mode reads no offset; unmarked fields keep their values.
    TZipSizeFields l = Walk(z64, TExtraMode::emLocal);
    EXPECT_EQ(l.localOffset, 0xFFFFFFFFu);
    TZipSizeFields plain = Walk(z64, TExtraMode::emCentral, 7);
    EXPECT_EQ(plain.Uncompressed(), 7u);
    EXPECT_EQ(plain.LocalOffset(), 7u);
}

TEST(ZipHeaders, ExtraBlocksAreReadOnlyWithinThemselves) {
    // A ZIP64 block too short for its value, then a good 0x0064 block.
    TZipSizeFields a =
        Walk(Block(0x0001, Le(5, 4)) + Block(0x0064, Le(0x0003000200010000ull, 6)), TExtraMode::emCentral);
    EXPECT_EQ(a.uncompressed, 0xFFFFFFFFu);
    EXPECT_EQ(a.highs.compressed, 0);
    EXPECT_EQ(a.highs.uncompressed, 1);
    EXPECT_EQ(a.highs.offset, 2);
    // A 0x0064 block without all its high parts is ignored.
    TZipSizeFields b = Walk(Block(0x0064, Le(0x0101, 2)), TExtraMode::emLocal);
    EXPECT_EQ(b.highs.compressed, 0);
    // A block claiming more than is left ends the walk.
    std::string bad = Block(0x9999, "ab");
    bad[2] = 100;
    TZipSizeFields c = Walk(bad + Block(0x0064, Le(0x00050004, 4)), TExtraMode::emLocal);
    EXPECT_EQ(c.highs.compressed, 0);
    // Trailing bytes shorter than a block header are left alone.
    TZipSizeFields d = Walk(Block(0x0064, Le(0x00050004, 4)) + "xy", TExtraMode::emLocal);
    EXPECT_EQ(d.highs.compressed, 4);
    EXPECT_EQ(d.highs.uncompressed, 5);
}

TEST(ZipHeaders, NamesAreCutTo255BytesAndAtZero) {
    const std::string longName(300, 'n');
    TMemoryStream32 s(std::vector<uint8_t>(longName.begin(), longName.end()));
    EXPECT_EQ(ReadName(s, 300), std::string(255, 'n'));
    const std::string zero("ab\0cd", 5);
    TMemoryStream32 z(std::vector<uint8_t>(zero.begin(), zero.end()));
    EXPECT_EQ(ReadName(z, 5), "ab");
}

}  // namespace
}  // namespace lorvane::archives
