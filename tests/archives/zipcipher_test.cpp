/*
 * Tests the traditional ZIP cipher's encryption-header check and its buffer ciphering against two
 * real fixtures and hand-made headers. FirstMember reads a fixture's first local header and pulls
 * out the fields the check needs, the 12-byte encryption header and the enciphered data after it.
 * The parameterized tests cover the right password, a wrong one, and the check-byte rule chosen by
 * flag bit 3. The plain tests cover an empty password, password bytes used as given, and
 * deciphering in pieces.
 */
#include "archives/core/zipcipher.h"

#include <gtest/gtest.h>

#include <cstring>

#include "platform/zipformat/ziprecords.h"
#include "tests/support/testsupport.h"

namespace lorvane::archives {
namespace {

// The first member of an encrypted archive: its local header fields, its
// 12-byte encryption header and its enciphered data.
struct EncryptedMember {
    uint16_t flag;
    uint32_t dosDateTime;
    uint32_t crc;
    // FirstMember copies the encryption header into the upper 12 bytes and leaves the lower 12 at
    // zero.
    std::array<uint8_t, 24> header{};
    std::string data;
};

EncryptedMember FirstMember(const std::string& fixture) {
    const std::string zip = testsupport::ReadFile(testsupport::TestData(fixture));
    EXPECT_GT(zip.size(), 100u) << fixture;
    // A missing or short fixture fails the expectation above and returns a default member without
    // decoding any header.
    if (zip.size() < 100) return {};
    const auto* p = reinterpret_cast<const uint8_t*>(zip.data());
    const platform::zipformat::LocalHeader local = platform::zipformat::DecodeLocalHeader(
        platform::zipformat::RecordBytes<platform::zipformat::kLocalHeaderSize>(p));
    EncryptedMember m;
    m.flag = local.flag;
    m.dosDateTime = local.DosDateTime();
    m.crc = local.crc;
    // Data begins after the fixed local header, the name and the extra field; its first 12 bytes
    // are the encryption header.
    const size_t dataAt = platform::zipformat::kLocalHeaderSize + local.nameLength + local.extraLength;
    std::memcpy(m.header.data() + 12, p + dataAt, 12);
    // The compressed size counts the encryption header, so 12 is taken off to keep only the
    // enciphered data.
    m.data = zip.substr(dataAt + 12, local.compressedSize - 12);
    return m;
}

struct CipherCase {
    const char* fixture;
    bool timeCheck;  // flag bit 3: the check byte is the time's high byte
};

class EncryptionHeader : public ::testing::TestWithParam<CipherCase> {};

TEST_P(EncryptionHeader, RightPasswordPassesAndDeciphersTheData) {
    EncryptedMember m = FirstMember(GetParam().fixture);
    EXPECT_EQ((m.flag & 0x0008) != 0, GetParam().timeCheck);
    TZipCipher cipher;
    // After a passing check the cipher is keyed and past the header, so DecipherBuffer goes
    // straight on with the data.
    ASSERT_TRUE(cipher.CheckEncryptionHeader(m.header, m.flag, m.crc, m.dosDateTime, "secret"));
    cipher.DecipherBuffer(reinterpret_cast<uint8_t*>(m.data.data()), m.data.size());
    EXPECT_EQ(m.data, "alpha\n");
}

TEST_P(EncryptionHeader, OneWrongCharacterFailsAndTheRawHeaderSurvives) {
    EncryptedMember m = FirstMember(GetParam().fixture);
    // The upper 12 bytes are kept so the test can show a failed check leaves them unchanged and
    // still usable.
    const std::array<uint8_t, 24> before = m.header;
    TZipCipher cipher;
    EXPECT_FALSE(cipher.CheckEncryptionHeader(m.header, m.flag, m.crc, m.dosDateTime, "secreT"));
    EXPECT_TRUE(std::equal(before.begin() + 12, before.end(), m.header.begin() + 12));
    EXPECT_TRUE(cipher.CheckEncryptionHeader(m.header, m.flag, m.crc, m.dosDateTime, "secret"));
}

TEST_P(EncryptionHeader, CheckByteFollowsFlagBit3) {
    // The same header tested under the other rule compares another byte, so
    // the right password fails (the two bytes differ in both fixtures).
    EncryptedMember m = FirstMember(GetParam().fixture);
    TZipCipher cipher;
    // Bit 3 is flipped so the check compares the other byte (time instead of CRC, or the reverse).
    EXPECT_FALSE(
        cipher.CheckEncryptionHeader(m.header, static_cast<uint16_t>(m.flag ^ 0x0008), m.crc, m.dosDateTime, "secret"));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EncryptionHeader,
                         ::testing::Values(CipherCase{"archives/encrypted-7z.zip", false},
                                           CipherCase{"archives/encrypted-infozip.zip", true}));

TEST(ZipCipher, EmptyPasswordNeverPassesAndLeavesTheStateAlone) {
    std::array<uint8_t, 24> header{};  // deciphers to anything; never tested
    TZipCipher cipher;
    // Keys from "x" are set first so the test can see the failed check leave key0 and key2 as they
    // were.
    cipher.InitKeys("x");
    const TZipKeys before = cipher.Keys();
    EXPECT_FALSE(cipher.CheckEncryptionHeader(header, 0, 0, 0, ""));
    EXPECT_EQ(cipher.Keys().key0, before.key0);
    EXPECT_EQ(cipher.Keys().key2, before.key2);
}

TEST(ZipCipher, PasswordBytesAreFedAsGiven) {
    // A header enciphered with the Windows-1252 bytes of "pässe" passes with
    // those bytes only, not with the UTF-8 spelling of the same word.
    const std::string ansi = "p\xE4sse", utf8 = "p\xC3\xA4sse";
    std::array<uint8_t, 24> header{};
    // The last plain byte, 0xAB, is the check byte; with flag 0 it is compared with the CRC's high
    // byte, hence the CRC 0xAB000000 below.
    uint8_t plain[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0xAB};
    TZipCipher cipher;
    cipher.InitKeys(ansi);
    cipher.EncipherBuffer(plain, 12);
    std::memcpy(header.data() + 12, plain, 12);
    EXPECT_TRUE(cipher.CheckEncryptionHeader(header, 0, 0xAB000000u, 0, ansi));
    EXPECT_FALSE(cipher.CheckEncryptionHeader(header, 0, 0xAB000000u, 0, utf8));
}

TEST(ZipCipher, WholeBufferAndPiecesDecipherAlike) {
    std::string data(1000, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>(i * 13);
    TZipCipher cipher;
    cipher.InitKeys("key");
    std::string whole = data;
    cipher.DecipherBuffer(reinterpret_cast<uint8_t*>(whole.data()), whole.size());
    // Re-keying puts the cipher back in its starting state, so both passes begin alike.
    cipher.InitKeys("key");
    std::string pieces = data;
    auto* p = reinterpret_cast<uint8_t*>(pieces.data());
    // The same 1000 bytes go in as 1, then 499, then 500 one-byte calls; the key state must carry
    // across every call.
    cipher.DecipherBuffer(p, 1);
    cipher.DecipherBuffer(p + 1, 499);
    for (size_t i = 500; i < pieces.size(); ++i) cipher.DecipherBuffer(p + i, 1);
    EXPECT_EQ(whole, pieces);
    // Enciphering is the inverse.
    cipher.InitKeys("key");
    cipher.EncipherBuffer(reinterpret_cast<uint8_t*>(whole.data()), whole.size());
    EXPECT_EQ(whole, data);
}

}  // namespace
}  // namespace lorvane::archives
