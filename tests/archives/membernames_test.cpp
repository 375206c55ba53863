/*
 * Checks how raw ZIP member names become UTF-8. The UTF-8 flag, OEM translation and UTF-8 guessing
 * choose between CP437, Windows-1252 and UTF-8 decoding, and decoding ends at an embedded NUL.
 * OemToAnsiName also turns slashes into backslashes. AnsiToOemName keeps slashes and writes '?'
 * for characters the OEM set lacks.
 */
#include "archives/core/membernames.h"

#include <gtest/gtest.h>

#include "archives/core/streams.h"
#include "platform/zipformat/ziprecords.h"
#include "tests/support/testsupport.h"

namespace lorvane::archives {
namespace {

TEST(MemberNames, DecodingRules) {
    const struct {
        std::string raw;
        bool utf8Flag, translate, guess;
        std::string expected;
    } cases[] = {
        {"plain/a.txt", false, true, true, "plain/a.txt"},
        {"caf\x82.txt", false, true, true, "caf\xC3\xA9.txt"},                       // CP437 é
        {"\x8E\x99\x9A", false, true, true, "\xC3\x84\xC3\x96\xC3\x9C"},             // CP437 ÄÖÜ
        {"caf\xC3\xA9.txt", false, true, true, "caf\xC3\xA9.txt"},                   // UTF-8 without the flag
        {"caf\xC3\xA9.txt", false, true, false, "caf\xE2\x94\x9C\xE2\x8C\x90.txt"},  // no guessing: CP437 ├⌐
        {"caf\xE9.txt", false, false, true, "caf\xC3\xA9.txt"},                      // no OEM translation: Windows-1252
        {"caf\xC3\xA9", true, false, true, "caf\xC3\xA9"},                           // the flag wins
        {"bad\xFF", true, true, true, "bad\xC3\xBF"},                                // malformed under the flag
        {std::string("cut\0here", 8), false, true, true, "cut"},
    };
    // Decoding stops at the first NUL, so the 8-byte raw "cut\0here" yields "cut". The raw name is
    // streamed on failure.
    for (const auto& c : cases)
        EXPECT_EQ(MemberNameToUtf8(c.raw, c.utf8Flag, c.translate, c.guess), c.expected) << c.raw;
}

TEST(MemberNames, StoredNameUsesBackslashesAndConvertsBack) {
    EXPECT_EQ(OemToAnsiName("dir/sub/f\x82.txt", true), "dir\\sub\\f\xC3\xA9.txt");
    EXPECT_EQ(OemToAnsiName("", true), "");
    // The character with no OEM equivalent becomes a single '?', while é maps back to its OEM
    // byte. With translation off the bytes pass through unchanged.
    EXPECT_EQ(AnsiToOemName("dir/f\xC3\xA9\xE2\x82\xAC", true), "dir/f\x82?");
    EXPECT_EQ(AnsiToOemName("x\xC3\xA9", false), "x\xC3\xA9");
}

TEST(MemberNames, InfoZipNameWithoutFlagReadsAsUtf8) {
    const std::string zip = testsupport::ReadFile(testsupport::TestData("archives/utf8-name-infozip.zip"));
    ASSERT_GT(zip.size(), 30u);
    const platform::zipformat::LocalHeader local = platform::zipformat::DecodeLocalHeader(
        platform::zipformat::RecordBytes<platform::zipformat::kLocalHeaderSize>(zip.data()));
    // The UTF-8 flag bit 0x0800 is clear in this fixture. UTF-8 output can therefore only come
    // from guessing, not from the flag.
    ASSERT_EQ(local.flag & 0x0800, 0);
    const std::string raw = zip.substr(platform::zipformat::kLocalHeaderSize, local.nameLength);
    EXPECT_EQ(OemToAnsiName(raw, true),
              "gr\xC3\xBC\xC3\x9F"
              "e.txt");
}

}  // namespace
}  // namespace lorvane::archives
