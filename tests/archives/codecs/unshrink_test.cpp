#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "archives/codecs/unshrink.h"
#include "tests/archives/codecs/codectest.h"
#include "tests/support/testsupport.h"

namespace {

using lorvane::archives::codecs::DecodeStatus;

lorvane::codectest::Decoder UnshrinkDecoder() {
    return [](const lorvane::archives::codecs::DecodeJob& job) { return lorvane::archives::codecs::Unshrink(job); };
}

// Codes written at the width in force: 9 bits, one more after each 256,1.
std::string Codes(const std::vector<int>& codes) {
    lorvane::codectest::BitWriter w;
    unsigned width = 9;
    for (size_t i = 0; i < codes.size(); ++i) {
        w.Put(static_cast<uint32_t>(codes[i]), width);
        if (codes[i] == 256 && i + 1 < codes.size()) {
            w.Put(static_cast<uint32_t>(codes[i + 1]), width);
            if (codes[i + 1] == 1) ++width;
            ++i;
        }
    }
    return w.Bytes();
}

TEST(Unshrink, HandMadeStreams) {
    struct Case {
        const char* what;
        std::vector<int> codes;
        DecodeStatus status;
        std::string output;
    };
    const Case cases[] = {
        {"plain codes", {'a', 'b', 257, 'c'}, DecodeStatus::Done, "ababc"},
        // 257 is being defined when it is used: "a" plus its first 'a'.
        {"code not yet defined", {'a', 257, 257}, DecodeStatus::Done, "aaaaa"},
        // 257 = ab, 258 = ba, 259 = abc; the partial clear frees 258 and up
        // but keeps 257 (it has a child); 258 is then reused first (= cd).
        {"partial clear", {'a', 'b', 257, 'c', 256, 2, 'd', 258, 257}, DecodeStatus::Done, "ababcdcdab"},
        {"wider codes", {'a', 256, 1, 'b', 257}, DecodeStatus::Done, "abab"},
        {"code size up to 13", {'a', 256, 1, 256, 1, 256, 1, 256, 1, 'z'}, DecodeStatus::Done, "az"},
        {"code size past 13", {'a', 256, 1, 256, 1, 256, 1, 256, 1, 256, 1, 'z'}, DecodeStatus::BadData, "a"},
        {"unknown control code", {'a', 256, 3, 'b'}, DecodeStatus::BadData, "a"},
        // 300 is free but not next: taken as the code being defined, and the
        // string that later leads through it has no first character.
        {"chain into a free code", {'a', 300, 'b', 258}, DecodeStatus::BadData, "aaab"},
        // 258 becomes its own parent: the string never ends.
        {"cycle", {'a', 258, 'b', 258}, DecodeStatus::StackOverflow, "aaab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto out = lorvane::codectest::Run(UnshrinkDecoder(), Codes(c.codes), 100);
        EXPECT_EQ(out.status, c.status);
        EXPECT_EQ(out.data, c.output);
    }
    EXPECT_EQ(lorvane::codectest::Run(UnshrinkDecoder(), "", 10).status, DecodeStatus::BadData);
}

TEST(Unshrink, StopsAtTheStatedSize) {
    // Whatever follows the stated size is never read, bad or not.
    const auto out = lorvane::codectest::Run(UnshrinkDecoder(), Codes({'a', 'b', 'c', 256, 7}), 3);
    EXPECT_EQ(out.status, DecodeStatus::Done);
    EXPECT_EQ(out.data, "abc");
}

TEST(Unshrink, MembersOfRealArchives) {
    for (const char* name : {"zip/shrink/SHRUNK.ZIP", "zip/shrink/zip2_shrink.zip", "zip/shrink/sc_Zip.shrink.zip",
                             "zip/reduce/sc_Zip.reduce1.zip"}) {
        REQUIRE_SHARED_FIXTURE(path, name);
        SCOPED_TRACE(name);
        int decoded = 0;
        for (const auto& m : lorvane::codectest::ReadRawMembers(path)) {
            if (m.method != 1) continue;
            const auto out = lorvane::codectest::Run(UnshrinkDecoder(), m.data, m.uncompressedSize);
            EXPECT_EQ(out.status, DecodeStatus::Done) << m.name;
            EXPECT_EQ(out.data.size(), m.uncompressedSize) << m.name;
            EXPECT_EQ(lorvane::codectest::Crc32(out.data), m.crc) << m.name;
            ++decoded;
        }
        EXPECT_GT(decoded, 0);
    }
}

TEST(Unshrink, SurvivesDamagedInput) {
    std::mt19937 rng(29);
    for (int round = 0; round < 300; ++round) {
        std::string damaged(1 + rng() % 3000, '\0');
        for (char& c : damaged) c = static_cast<char>(rng());
        // Control codes with good sub-codes now and then.
        for (size_t at = 0; at + 4 < damaged.size(); at += 1 + rng() % 200) damaged[at] = 0;
        const uint64_t stated = rng() % 50000;
        EXPECT_LE(lorvane::codectest::Run(UnshrinkDecoder(), damaged, stated).data.size(), stated);
    }
}

}  // namespace
