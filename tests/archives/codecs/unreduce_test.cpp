/*
 * Tests Unreduce for factors 1 to 4. Cases cover copy rules on streams without follower sets,
 * follower-set indexing and its errors, and stopping at the stated size or the end of input,
 * including a last symbol that starts inside the final byte. Reduce members of sample archives and
 * random input are also decoded. Reduced builds the hand-made streams with BitWriter.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "archives/codecs/unreduce.h"
#include "tests/archives/codecs/codectest.h"
#include "tests/support/testsupport.h"

namespace {

using lorvane::archives::codecs::DecodeStatus;
using lorvane::codectest::BitWriter;

lorvane::codectest::Decoder UnreduceWith(int factor) {
    return [factor](const lorvane::archives::codecs::DecodeJob& job) {
        return lorvane::archives::codecs::Unreduce(job, factor);
    };
}

// Follower sets (byte value -> followers; the others empty), then the bytes
// of the probabilistic stream, each as a literal, or as {index} when given
// through `indexed` (position -> index into the set of the byte before).
std::string Reduced(const std::map<int, std::string>& sets, const std::vector<int>& bytes,
                    const std::map<size_t, int>& indexed = {}) {
    // The 256 follower sets are written from byte 255 down to 0, each as a 6-bit count and that
    // many bytes. Since last starts at 0, the first byte is coded against the set of 0. A byte
    // after an empty set is eight raw bits; otherwise a flag bit picks an index (0) or a literal
    // (1).
    BitWriter w;
    for (int v = 255; v >= 0; --v) {
        const auto it = sets.find(v);
        const std::string followers = it == sets.end() ? std::string() : it->second;
        w.Put(static_cast<uint32_t>(followers.size()), 6);
        for (char c : followers) w.Put(static_cast<uint8_t>(c), 8);
    }
    int last = 0;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto it = sets.find(last);
        const size_t n = it == sets.end() ? 0 : it->second.size();
        if (n == 0) {
            w.Put(static_cast<uint32_t>(bytes[i]), 8);
        } else if (indexed.count(i)) {
            // The index width is the fewest bits for the set size, up to 6: a set of 3 takes 2
            // bits, and "bc" takes 1.
            const unsigned bits = n <= 2 ? 1 : n <= 4 ? 2 : n <= 8 ? 3 : n <= 16 ? 4 : n <= 32 ? 5 : 6;
            w.Put(0, 1);
            w.Put(static_cast<uint32_t>(indexed.at(i)), bits);
        } else {
            w.Put(1, 1);
            w.Put(static_cast<uint32_t>(bytes[i]), 8);
        }
        last = bytes[i];
    }
    return w.Bytes();
}

TEST(Unreduce, ExpansionRulesOfEveryFactor) {
    struct Case {
        const char* what;
        int factor;
        std::vector<int> bytes;
        std::string output;
    };
    const Case cases[] = {
        {"DLE then 0 is a literal 144",
         1,
         {'A', 144, 0, 'B'},
         "A\x90"
         "B"},
        {"copy of 5+3 from distance 4", 1, {'a', 'b', 'c', 'd', 144, 5, 3}, "abcdabcdabcd"},
        {"length at the mask takes another byte", 2, {'x', 144, 63, 10, 0}, std::string("x").append(76, 'x')},
        {"distance high bits, factor 4", 4, {'q', 144, 0x10, 255}, std::string("q").append(3, '\0')},
        {"distance 1 repeats the last byte", 3, {'q', 144, 0x01, 0}, std::string("q").append(4, 'q')},
        {"copy before the start reads zeros", 1, {'z', 144, 1, 200}, std::string("z").append(4, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // There are no follower sets here, so after the 256 zero counts every byte goes out as
        // eight raw bits.
        const auto out = lorvane::codectest::Run(UnreduceWith(c.factor), Reduced({}, c.bytes), c.output.size());
        EXPECT_EQ(out.status, DecodeStatus::Done);
        EXPECT_EQ(out.data, c.output);
    }
}

TEST(Unreduce, FollowerSets) {
    // After 'a' the set "bc" (1 index bit); the first byte follows 0.
    auto out = lorvane::codectest::Run(
        UnreduceWith(1), Reduced({{'a', "bc"}, {0, "a"}}, {'a', 'c', 'a', 'b', 'q'}, {{0, 0}, {1, 1}, {3, 0}}), 5);
    // Trace: 'a' is index 0 in the set "a" of byte 0, and 'c' is index 1 in "bc". The next 'a'
    // follows 'c', whose set is empty, so it is raw. 'b' is index 0 in "bc", and 'q' follows 'b'
    // and is raw.
    EXPECT_EQ(out.status, DecodeStatus::Done);
    EXPECT_EQ(out.data, "acabq");

    // An index at or past its set's length ends the member.
    out = lorvane::codectest::Run(UnreduceWith(1), Reduced({{'a', "xyz"}}, {'a', 'x', 'y'}, {{1, 3}}), 5);
    EXPECT_EQ(out.status, DecodeStatus::BadData);
    EXPECT_EQ(out.data, "a");

    // A set longer than 32 ends the member before any output.
    out = lorvane::codectest::Run(UnreduceWith(1), Reduced({{'a', std::string(33, 'y')}}, {'a', 'b'}), 5);
    EXPECT_EQ(out.status, DecodeStatus::BadData);
    EXPECT_EQ(out.data, "");
}

TEST(Unreduce, StopsAtTheStatedSizeAndDecodesTheLastByte) {
    // With the set of 0 non-empty every symbol is off the byte grid, so the
    // last symbols start inside the last input byte.
    const std::vector<int> bytes = {'h', 'e', 'l', 'l', 'o', 144, 2, 2};
    // The header is 256 * 6 + 8 = 1544 bits, exactly 193 bytes. The one index bit for 'h' then
    // shifts every later 8-bit value one bit off the byte boundaries.
    const std::string stream = Reduced({{0, "h"}}, bytes, {{0, 0}});
    auto out = lorvane::codectest::Run(UnreduceWith(2), stream, 10);
    EXPECT_EQ(out.status, DecodeStatus::Done);
    EXPECT_EQ(out.data, "hellollol" + std::string(1, 'l'));
    out = lorvane::codectest::Run(UnreduceWith(2), stream, 4);
    EXPECT_EQ(out.status, DecodeStatus::Done);
    EXPECT_EQ(out.data, "hell");
    // A stated size beyond the data gives InputEnded yet keeps all ten bytes, including the symbol
    // that begins in the last input byte.
    out = lorvane::codectest::Run(UnreduceWith(2), stream, 100);
    EXPECT_EQ(out.status, DecodeStatus::InputEnded);
    EXPECT_EQ(out.data, "hellollol" + std::string(1, 'l'));
}

TEST(Unreduce, MembersOfRealArchives) {
    for (int factor = 1; factor <= 4; ++factor) {
        const std::string name = "zip/reduce/sc_Zip.reduce" + std::to_string(factor) + ".zip";
        REQUIRE_SHARED_FIXTURE(path, name);
        SCOPED_TRACE(name);
        int decoded = 0;
        for (const auto& m : lorvane::codectest::ReadRawMembers(path)) {
            // Methods 2 to 5 are the reduce methods, and each archive's members must carry method
            // factor + 1.
            if (m.method < 2 || m.method > 5) continue;
            EXPECT_EQ(m.method, factor + 1);
            const auto out = lorvane::codectest::Run(UnreduceWith(factor), m.data, m.uncompressedSize);
            EXPECT_EQ(out.status, DecodeStatus::Done) << m.name;
            EXPECT_EQ(out.data.size(), m.uncompressedSize) << m.name;
            EXPECT_EQ(lorvane::codectest::Crc32(out.data), m.crc) << m.name;
            ++decoded;
        }
        EXPECT_GT(decoded, 0);
    }
}

TEST(Unreduce, SurvivesDamagedInput) {
    std::mt19937 rng(31);
    for (int round = 0; round < 200; ++round) {
        std::string damaged(1 + rng() % 4000, '\0');
        for (char& c : damaged) c = static_cast<char>(rng() % (round % 2 ? 256 : 4));
        const uint64_t stated = rng() % 50000;
        const int factor = 1 + round % 4;
        EXPECT_LE(lorvane::codectest::Run(UnreduceWith(factor), damaged, stated).data.size(), stated);
    }
}

}  // namespace
