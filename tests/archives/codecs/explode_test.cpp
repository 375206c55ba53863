/*
 * Checks Explode against streams written by the test encoder Implode for each flag setting,
 * hand-built streams with a broken length tree, method 6 members of sample zip archives checked by
 * size and CRC, and randomly damaged input. ExplodeWith binds a flag into a Decoder so
 * codectest::Run can drive Explode and report its status, output and block sizes. The flag must
 * match the one the stream was made with, because it selects the dictionary size and whether a
 * literal tree is present.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "archives/codecs/explode.h"
#include "tests/archives/codecs/codectest.h"
#include "tests/archives/codecs/implodewriter.h"
#include "tests/support/testsupport.h"

namespace {

using lorvane::archives::codecs::DecodeStatus;
using lorvane::codectest::BitWriter;

lorvane::codectest::Decoder ExplodeWith(uint16_t flag) {
    return [flag](const lorvane::archives::codecs::DecodeJob& job) {
        return lorvane::archives::codecs::Explode(job, flag);
    };
}

// About 1200 words cycling through 97 numbered forms, with a newline after every word whose index
// is a multiple of five and a space otherwise, plus a 400-byte run of 'x' after words 0, 50, 100
// and so on. Implode's longest match is minLength + 318 bytes, so each run takes more than one
// match.
std::string Text() {
    std::string text;
    for (int i = 0; i < 1200; ++i) {
        text += "word" + std::to_string(i % 97) + (i % 5 ? " " : "\n");
        // Runs longer than a length code reaches without its extra byte.
        if (i % 50 == 0) text += std::string(400, 'x');
    }
    return text;
}

TEST(Explode, DecodesEveryVariant) {
    const std::string text = Text();
    // Bit 1: 8 KB dictionary; bit 2: literal tree.
    for (uint16_t flag : {0, 2, 4, 6}) {
        SCOPED_TRACE(flag);
        const std::string packed = lorvane::codectest::Implode(text, flag);
        const auto out = lorvane::codectest::Run(ExplodeWith(flag), packed, text.size(), 3);
        EXPECT_EQ(out.status, DecodeStatus::Done);
        EXPECT_TRUE(out.data == text);
        for (size_t b : out.blocks) EXPECT_LE(b, 32768u);
    }
}

TEST(Explode, MatchesBeforeTheStartGiveZeros) {
    // Implode is told of 50 zero bytes before the data, so the 20 leading zeros can go out as
    // matches whose source lies before the first output byte. The decoder must read those sources
    // as zeros.
    const std::string data = std::string(20, '\0') + "after the zeros";
    for (uint16_t flag : {0, 6}) {
        const auto out =
            lorvane::codectest::Run(ExplodeWith(flag), lorvane::codectest::Implode(data, flag, 50), data.size());
        EXPECT_EQ(out.status, DecodeStatus::Done);
        EXPECT_TRUE(out.data == data);
    }
}

TEST(Explode, StopsAtTheStatedSizeOrTheEndOfInput) {
    const std::string text = Text();
    const std::string packed = lorvane::codectest::Implode(text, 6);
    auto out = lorvane::codectest::Run(ExplodeWith(6), packed, 1000);
    EXPECT_EQ(out.status, DecodeStatus::Done);
    EXPECT_TRUE(out.data == text.substr(0, 1000));
    out = lorvane::codectest::Run(ExplodeWith(6), packed.substr(0, packed.size() / 2), text.size());
    EXPECT_EQ(out.status, DecodeStatus::InputEnded);
    EXPECT_TRUE(text.compare(0, out.data.size(), out.data) == 0);
    EXPECT_GT(out.data.size(), 0u);
}

TEST(Explode, RefusesBadTrees) {
    struct Case {
        const char* what;
        std::vector<uint8_t> lengthTree;  // list bytes of the length tree
    };
    const Case cases[] = {
        {"too few lengths", {0xF5, 0xF5, 0xF5, 0xE5}},
        {"too many lengths", {0xF5, 0xF5, 0xF5, 0xF5, 0x05}},
        {"incomplete code", {0xF5, 0xF5, 0xF5, 0xF6}},
        {"over-subscribed code", {0xF5, 0xF5, 0xF5, 0xF4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BitWriter w;
        w.Put(static_cast<uint32_t>(c.lengthTree.size() - 1), 8);
        for (uint8_t b : c.lengthTree) w.Put(b, 8);
        // Count 3 and four 0xF5 entries are what PutTree writes for 64 six-bit codes: (15 << 4) |
        // (6 - 1).
        w.Put(3, 8);  // a good distance tree
        for (int i = 0; i < 4; ++i) w.Put(0xF5, 8);
        // With flag 0 there is no literal tree, so a 1 bit followed by eight raw bits is a
        // literal, as Implode writes it.
        w.Put(1, 1);  // a literal 'a'
        w.Put('a', 8);
        const auto out = lorvane::codectest::Run(ExplodeWith(0), w.Bytes(), 10);
        EXPECT_EQ(out.status, DecodeStatus::BadData);
        EXPECT_EQ(out.data, "");
    }
}

TEST(Explode, MembersOfRealArchives) {
    for (const char* name :
         {"zip/implode/imploding-4Kdict-2trees.zip", "zip/implode/imploding-8Kdict-3trees.zip",
          "zip/implode/la_test_read_format_zip_implode.zip", "zip/implode/la_test_compat_zip_implode.zip",
          "zip/implode/la_test_compat_zip_implode_realloc.zip", "zip/implode/cc_lorem-ipsum-implode.zip",
          "zip/implode/sc_Zip.implode.zip"}) {
        REQUIRE_SHARED_FIXTURE(path, name);
        SCOPED_TRACE(name);
        int decoded = 0;
        for (const auto& m : lorvane::codectest::ReadRawMembers(path)) {
            if (m.method != 6) continue;
            const auto out = lorvane::codectest::Run(ExplodeWith(m.flag), m.data, m.uncompressedSize);
            EXPECT_EQ(out.status, DecodeStatus::Done) << m.name;
            EXPECT_EQ(out.data.size(), m.uncompressedSize) << m.name;
            EXPECT_EQ(lorvane::codectest::Crc32(out.data), m.crc) << m.name;
            ++decoded;
        }
        EXPECT_GT(decoded, 0);
    }
}

TEST(Explode, SurvivesDamagedInput) {
    const std::string text = Text();
    std::mt19937 rng(23);
    for (uint16_t flag : {0, 2, 4, 6}) {
        const std::string packed = lorvane::codectest::Implode(text.substr(0, 20000), flag);
        for (int round = 0; round < 100; ++round) {
            std::string damaged = packed;
            // Every fourth round replaces all bytes with random ones. The other rounds XOR a
            // nonzero value into 2 to 4 random positions, since 1 + round % 4 is then 2, 3 or 4.
            if (round % 4 == 0) {
                for (char& c : damaged) c = static_cast<char>(rng());
            } else {
                for (int k = 0; k < 1 + round % 4; ++k)
                    damaged[rng() % damaged.size()] ^= static_cast<char>(1 + rng() % 255);
            }
            // The stated size is random up to 99999. The only check is that output never exceeds
            // it; the status is not checked.
            const uint64_t stated = rng() % 100000;
            EXPECT_LE(lorvane::codectest::Run(ExplodeWith(flag), damaged, stated).data.size(), stated);
        }
    }
}

}  // namespace
