#include "archives/core/rarnames.h"

#include <gtest/gtest.h>

#include <vector>

namespace lorvane::archives {
namespace {

std::u16string Decode(const std::string& ansi, const std::vector<uint8_t>& enc, size_t maxLength = 512) {
    return RarUnicodeDecode(ansi, enc.data(), enc.size(), maxLength);
}

TEST(RarNames, PackedKinds) {
    // High 0x04, flags 0x40: one character of kind 1, then one of kind 0.
    EXPECT_EQ(Decode("", {0x04, 0x40, 0x10, 0x62}), u"\u0410b");
    // Kind 2: both bytes given.
    EXPECT_EQ(Decode("", {0x00, 0x80, 0x3B, 0x26}), u"\u263B");
    // Kind 3 without correction copies len + 2 characters of the ANSI name.
    EXPECT_EQ(Decode("abcd", {0x00, 0xC0, 0x01}), u"abc");
    // Kind 3 with correction: (ansi + corr) & 0xFF plus the high byte.
    EXPECT_EQ(Decode("\x10\x11", {0x04, 0xC0, 0x80, 0x00}), u"\u0410\u0411");
    // ANSI positions beyond the field count as 0.
    EXPECT_EQ(Decode("a", {0x00, 0xC0, 0x01}), std::u16string(u"a\0\0", 3));
}

TEST(RarNames, TruncatedOrHostileInputStaysInBounds) {
    EXPECT_EQ(Decode("", {}), u"");
    EXPECT_EQ(Decode("", {0x04}), u"");
    EXPECT_EQ(Decode("", {0x04, 0x80, 0x41}), u"");             // kind 2 missing its second byte
    EXPECT_EQ(Decode("", {0x04, 0xC0}), u"");                   // kind 3 missing its length
    EXPECT_EQ(Decode("", {0x04, 0xC0, 0x85}), u"");             // kind 3 missing its correction
    EXPECT_EQ(Decode("xy", {0x00, 0xC0, 0x7F}, 5).size(), 4u);  // capped at maxLength - 1
    EXPECT_EQ(Decode("", std::vector<uint8_t>(3000, 0x00), 10000).size(), 511u);
}

TEST(RarNames, WholeNameField) {
    const std::string field = std::string("b\0", 2) + std::string("\x04\x40\x10\x62", 4);
    EXPECT_EQ(DecodeRarUnicodeNameField(field, field.size()), u"\u0410b");
    EXPECT_EQ(DecodeRarUnicodeNameField(std::string("name\0", 5), 5), u"");
    EXPECT_EQ(DecodeRarUnicodeNameField("name", 4), u"");
    EXPECT_EQ(DecodeRarUnicodeNameField(field, 1000), u"\u0410b");  // field size beyond the bytes
}

}  // namespace
}  // namespace lorvane::archives
