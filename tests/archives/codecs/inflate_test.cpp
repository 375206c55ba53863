/*
 * Tests Inflate in its Deflate and Deflate64 variants. Some streams come from zlib's raw deflate
 * at several levels and strategies. Others are built bit by bit with BitWriter to reach cases zlib
 * does not write: broken block headers, Deflate64 long lengths and far distances, incomplete
 * codes, a repeat code with no previous length, and matches before the start. Further tests cover
 * stated-size stops and block sizes, truncation, cancellation, output failure, archive members and
 * random damage.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>

#include "archives/codecs/inflate64.h"
#include "tests/archives/codecs/codectest.h"
#include "tests/support/testsupport.h"

namespace {

using lorvane::archives::codecs::DecodeStatus;
using lorvane::archives::codecs::InflateVariant;
using lorvane::codectest::BitWriter;

lorvane::codectest::Decoder InflateWith(InflateVariant variant) {
    return [variant](const lorvane::archives::codecs::DecodeJob& job) {
        return lorvane::archives::codecs::Inflate(job, variant);
    };
}

// Window bits of -15 make zlib write a raw deflate stream with no header or checksum. The buffer
// is deflateBound plus 16 bytes, so the single Z_FINISH call has room for the whole stream, which
// is then cut to total_out.
std::string RawDeflate(const std::string& data, int level, int strategy) {
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -15, 9, strategy);
    std::string out(deflateBound(&z, data.size()) + 16, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Letters are drawn from the first `alphabet` byte values from 'a' up, so 200 reaches past 'z'.
// After position 300, about one position in eight starts a copy of 3 to 302 bytes from 1 to 40000
// bytes back, cut at the end. The copy can overlap itself.
std::string Sample(size_t size, unsigned seed, int alphabet) {
    std::mt19937 rng(seed);
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) {
        // Runs of copies of earlier text, so matches of every length occur.
        if (i > 300 && rng() % 8 == 0) {
            const size_t from = i - 1 - rng() % std::min<size_t>(i - 1, 40000);
            const size_t len = std::min<size_t>(size - i, 3 + rng() % 300);
            for (size_t k = 0; k < len; ++k) s[i + k] = s[from + k];
            i += len - 1;
        } else {
            s[i] = static_cast<char>('a' + rng() % static_cast<unsigned>(alphabet));
        }
    }
    return s;
}

TEST(Inflate, DecodesWhatZlibEncodes) {
    struct Case {
        size_t size;
        int alphabet;
        int level;
        int strategy;
    };
    // Sizes 0 and 1 cover empty and one-byte input. Level 0 gives stored blocks, Z_FIXED gives
    // fixed-code blocks, Z_HUFFMAN_ONLY gives literals only, and Z_RLE gives matches at distance 1
    // only.
    const Case cases[] = {
        {0, 26, 6, Z_DEFAULT_STRATEGY},
        {1, 26, 6, Z_DEFAULT_STRATEGY},
        {100000, 4, 0, Z_DEFAULT_STRATEGY},  // stored blocks
        {200000, 26, 1, Z_DEFAULT_STRATEGY},
        {300000, 3, 9, Z_DEFAULT_STRATEGY},
        {150000, 200, 6, Z_FIXED},
        {150000, 26, 6, Z_HUFFMAN_ONLY},
        {150000, 2, 6, Z_RLE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, level " << c.level << ", strategy " << c.strategy);
        const std::string data = Sample(c.size, static_cast<unsigned>(c.size + c.level), c.alphabet);
        const std::string packed = RawDeflate(data, c.level, c.strategy);
        for (size_t piece : {size_t{0}, size_t{1}, size_t{7}}) {
            const auto out = lorvane::codectest::Run(InflateWith(InflateVariant::Deflate), packed, data.size(), piece);
            EXPECT_EQ(out.status, DecodeStatus::Done);
            EXPECT_TRUE(out.data == data);
        }
    }
}

TEST(Inflate, StopsAtTheStatedSizeAndWritesWholeWindows) {
    const std::string data = Sample(300000, 5, 26);
    const std::string packed = RawDeflate(data, 6, Z_DEFAULT_STRATEGY);
    const auto out = lorvane::codectest::Run(InflateWith(InflateVariant::Deflate), packed, 200000);
    EXPECT_EQ(out.status, DecodeStatus::Done);
    EXPECT_TRUE(out.data == data.substr(0, 200000));
    // 200000 is 3 * 65536 + 3392, so the first three blocks are full 65536-byte windows and the
    // last holds the remaining 3392 bytes.
    ASSERT_EQ(out.blocks.size(), 4u);
    EXPECT_EQ(out.blocks[0], 65536u);
    EXPECT_EQ(out.blocks[2], 65536u);
    EXPECT_EQ(out.blocks[3], 200000u - 3 * 65536u);
}

TEST(Inflate, DeflateDataThatEndsEarlyOrFailsKeepsWhatWasDecoded) {
    const std::string data = Sample(100000, 9, 26);
    const std::string packed = RawDeflate(data, 6, Z_DEFAULT_STRATEGY);

    // Half the stream must end with InputEnded and a nonempty proper prefix of the data.
    auto out =
        lorvane::codectest::Run(InflateWith(InflateVariant::Deflate), packed.substr(0, packed.size() / 2), data.size());
    EXPECT_EQ(out.status, DecodeStatus::InputEnded);
    EXPECT_GT(out.data.size(), 0u);
    EXPECT_LT(out.data.size(), data.size());
    EXPECT_TRUE(data.compare(0, out.data.size(), out.data) == 0);

    // A stated size beyond the data: the data's end is the member's end.
    out = lorvane::codectest::Run(InflateWith(InflateVariant::Deflate), packed, data.size() + 1000);
    EXPECT_EQ(out.status, DecodeStatus::Done);
    EXPECT_TRUE(out.data == data);
}

TEST(Inflate, RefusesBrokenBlocks) {
    struct Case {
        const char* what;
        std::string stream;
        DecodeStatus expected;
    };
    std::vector<Case> cases;
    {
        BitWriter w;  // block type 3
        // The first bit marks the final block and the next two give the block type; type 3 is
        // reserved.
        w.Put(1, 1);
        w.Put(3, 2);
        cases.push_back({"block type 3", w.Bytes(), DecodeStatus::BadData});
    }
    {
        BitWriter w;  // stored block whose NLEN is not LEN's complement
        w.Put(1, 1);
        w.Put(0, 2);
        w.AlignToByte();
        // NLEN must be LEN's ones' complement (0xFFFA for 5), so LEN 5 with NLEN 5 must be refused
        // even though five bytes follow.
        w.Put(5, 16);
        w.Put(5, 16);
        cases.push_back({"stored NLEN", w.Bytes() + "hello", DecodeStatus::BadData});
    }
    {
        BitWriter w;  // fixed block: 'a', then a match with distance code 30
        w.Put(1, 1);
        w.Put(1, 2);
        // Fixed literals 0..143 have the 8-bit codes 0x30 + value, and length symbol 257 has the
        // 7-bit code 1.
        w.PutCode(0x30 + 'a', 8);
        w.PutCode(1, 7);   // length symbol 257 (3)
        w.PutCode(30, 5);  // distance code 30
        w.Put(0, 14);
        w.PutCode(0, 7);
        cases.push_back({"fixed distance code 30", w.Bytes(), DecodeStatus::BadData});
    }
    {
        BitWriter w;  // fixed block with literal/length symbol 286
        w.Put(1, 1);
        w.Put(1, 2);
        // Fixed symbols 280..287 have 8-bit codes from 0xC0 up, so 0xC6 is symbol 286, which
        // neither variant accepts.
        w.PutCode(0xC6, 8);
        cases.push_back({"symbol 286", w.Bytes(), DecodeStatus::BadData});
    }
    {
        BitWriter w;  // a fixed block cut in the middle of a code
        w.Put(1, 1);
        w.Put(1, 2);
        // The stream stops after one literal with no end-of-block code. This must count as input
        // ending, not bad data.
        w.PutCode(0x30 + 'a', 8);
        cases.push_back({"cut off", w.Bytes(), DecodeStatus::InputEnded});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (InflateVariant v : {InflateVariant::Deflate, InflateVariant::Deflate64})
            EXPECT_EQ(lorvane::codectest::Run(InflateWith(v), c.stream, 100).status, c.expected);
    }
}

// A dynamic block header: HLIT, HDIST, a code length code giving lengths 0,
// 5, 8 and 9 the codes below, and the lengths themselves (no repeats).
void DynamicHeader(BitWriter& w, const std::vector<uint8_t>& lit, const std::vector<uint8_t>& dist) {
    // With HCLEN 15, all 19 code length lengths follow. No repeat codes are used, so lit must hold
    // 257 to 288 entries and dist 1 to 32 to fit the 5-bit fields.
    w.Put(static_cast<uint32_t>(lit.size() - 257), 5);
    w.Put(static_cast<uint32_t>(dist.size() - 1), 5);
    w.Put(19 - 4, 4);
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    // Lengths of the code length code: 0 -> 2 bits, 5 -> 2, 8 -> 2, 9 -> 2.
    for (uint8_t sym : order) w.Put(sym == 0 || sym == 5 || sym == 8 || sym == 9 ? 2 : 0, 3);
    // Canonical codes: 0 -> 00, 5 -> 01, 8 -> 10, 9 -> 11.
    auto put = [&w](uint8_t len) { w.PutCode(len == 0 ? 0 : len == 5 ? 1 : len == 8 ? 2 : 3, 2); };
    for (uint8_t l : lit) put(l);
    for (uint8_t l : dist) put(l);
}

// Literal/length lengths of a complete code over 288 symbols: 0..223 get 8
// bits, 224..287 get 9. Canonical codes follow from that.
std::vector<uint8_t> FullLiteralLengths() {
    // 224 codes of 8 bits and 64 of 9 fill the code exactly: 224/256 + 64/512 = 1.
    std::vector<uint8_t> lit(288, 8);
    for (size_t i = 224; i < 288; ++i) lit[i] = 9;
    return lit;
}
void PutLit(BitWriter& w, unsigned sym) {
    // Canonical order gives symbols 0..223 the 8-bit codes 0..223, and the 9-bit codes start at
    // 224 << 1 = 0x1C0.
    if (sym < 224) w.PutCode(sym, 8);
    else w.PutCode(0x1C0 + (sym - 224), 9);
}

TEST(Inflate, Deflate64LongMatchesAndFarDistances) {
    // 40000 pseudo-random bytes as stored data, then one dynamic block that
    // copies them again from distance 40000 (code 30) with length 40000
    // (code 285 with 16 extra bits), then 1000 bytes from distance 50000
    // (code 31).
    std::mt19937 rng(3);
    std::string prefix(50000, '\0');
    for (char& c : prefix) c = static_cast<char>(rng());
    BitWriter w;
    // A non-final stored block holding all 50000 random bytes: LEN, then its ones' complement as
    // NLEN.
    w.Put(0, 1);
    w.Put(0, 2);
    w.AlignToByte();
    w.Put(50000 & 0xFFFF, 16);
    w.Put(~50000u & 0xFFFF, 16);
    std::string stream = w.Bytes() + prefix;
    BitWriter d;
    d.Put(1, 1);
    d.Put(2, 2);
    DynamicHeader(d, FullLiteralLengths(), std::vector<uint8_t>(32, 5));
    // The extra bits are value minus base. Length 40000 over base 3 gives 39997 in 16 bits.
    // Distance 40000 over base 32769 gives 7231 in 14 bits. Distance 50000 over base 49153 gives
    // 847.
    PutLit(d, 285);
    d.Put(40000 - 3, 16);
    d.PutCode(30, 5);
    d.Put(40000 - 32769, 14);
    PutLit(d, 285);
    d.Put(1000 - 3, 16);
    d.PutCode(31, 5);
    d.Put(50000 - 49153, 14);
    PutLit(d, 256);
    stream += d.Bytes();

    std::string expected = prefix;
    for (size_t i = 0; i < 40000; ++i) expected.push_back(expected[expected.size() - 40000]);
    for (size_t i = 0; i < 1000; ++i) expected.push_back(expected[expected.size() - 50000]);

    const auto out = lorvane::codectest::Run(InflateWith(InflateVariant::Deflate64), stream, expected.size());
    EXPECT_EQ(out.status, DecodeStatus::Done);
    EXPECT_TRUE(out.data == expected);
    // Plain deflate knows neither code 30 nor a 16-bit length.
    const auto plain = lorvane::codectest::Run(InflateWith(InflateVariant::Deflate), stream, expected.size());
    // Plain Inflate may refuse the stream or decode it differently. The test fails only on a
    // successful, matching result.
    EXPECT_TRUE(plain.status != DecodeStatus::Done || plain.data != expected);
}

TEST(Inflate, DynamicBlockCodeSets) {
    // One literal 'x' and the end of the block, under different code sets.
    auto block = [](const std::vector<uint8_t>& lit, const std::vector<uint8_t>& dist, bool matchBack) {
        BitWriter w;
        w.Put(1, 1);
        w.Put(2, 2);
        DynamicHeader(w, lit, dist);
        PutLit(w, 'x');
        if (matchBack) {
            PutLit(w, 257);   // length 3
            w.PutCode(0, 5);  // distance code 0: distance 1
        }
        PutLit(w, 256);
        return w.Bytes();
    };
    std::vector<uint8_t> incompleteLit = FullLiteralLengths();
    // Dropping symbol 287's 9-bit code leaves the literal/length code 1/512 short of complete.
    // Such a block must be refused before any output, while a lone 5-bit distance code is
    // accepted.
    incompleteLit[287] = 0;
    // A single distance code is an incomplete set; it still decodes.
    std::vector<uint8_t> oneDistance(1, 5);

    auto out = lorvane::codectest::Run(InflateWith(InflateVariant::Deflate64),
                                       block(FullLiteralLengths(), oneDistance, true), 10);
    EXPECT_EQ(out.status, DecodeStatus::Done);
    EXPECT_EQ(out.data, "xxxx");
    out = lorvane::codectest::Run(InflateWith(InflateVariant::Deflate64),
                                  block(incompleteLit, std::vector<uint8_t>(32, 5), false), 10);
    EXPECT_EQ(out.status, DecodeStatus::BadData);
    EXPECT_EQ(out.data, "");
}

TEST(Inflate, RepeatCodeFirstRepeatsZeroAndMatchesBeforeTheStartReadZeros) {
    // Code length 16 as the very first length: three zero lengths.
    BitWriter w;
    w.Put(1, 1);
    w.Put(2, 2);
    w.Put(288 - 257, 5);
    w.Put(31, 5);
    w.Put(19 - 4, 4);
    static const uint8_t order[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    // 16 -> 2 bits, 5 -> 2, 8 -> 2, 9 -> 2 (codes: 5:00, 8:01, 9:10, 16:11).
    for (uint8_t sym : order) w.Put(sym == 16 || sym == 5 || sym == 8 || sym == 9 ? 2 : 0, 3);
    auto put = [&w](uint8_t len) { w.PutCode(len == 5 ? 0 : len == 8 ? 1 : 2, 2); };
    w.PutCode(3, 2);  // 16: repeat "the previous length" three times
    // Two extra bits of 0 give a repeat count of 3, the smallest for code 16.
    w.Put(0, 2);
    // Symbols 0..2 have no code now; a complete code over the other 285
    // gives 3..229 8 bits and 230..287 9 bits (227/256 + 58/512 = 1).
    for (size_t i = 3; i < 288; ++i) put(i >= 230 ? 9 : 8);
    for (int i = 0; i < 32; ++i) put(5);
    auto lit9 = [&w](unsigned sym) {
        if (sym < 230) w.PutCode(sym - 3, 8);
        else w.PutCode((227u << 1) + (sym - 230), 9);
    };
    lit9('y');
    lit9(258);        // length 4
    // Only 'y' has been written, so the whole four-byte copy lies before the start and the output
    // must end in four zero bytes.
    w.PutCode(9, 5);  // distance code 9: 25 + 3 extra bits
    w.Put(0, 3);      // distance 25, before the first byte
    lit9(256);
    const auto out = lorvane::codectest::Run(InflateWith(InflateVariant::Deflate64), w.Bytes(), 100);
    EXPECT_EQ(out.status, DecodeStatus::Done);
    EXPECT_EQ(out.data, std::string("y") + std::string(4, '\0'));
}

TEST(Inflate, StopsWhenCancelledOrTheOutputFails) {
    const std::string data = Sample(300000, 11, 26);
    const std::string packed = RawDeflate(data, 6, Z_DEFAULT_STRATEGY);
    // When the callback sees n == 2 it sets the cancel flag. The decoder must then stop with
    // Cancelled and two blocks recorded.
    bool cancel = false;
    auto out =
        lorvane::codectest::Run(InflateWith(InflateVariant::Deflate), packed, data.size(), 0, &cancel, [&](size_t n) {
            if (n == 2) cancel = true;
            return true;
        });
    EXPECT_EQ(out.status, DecodeStatus::Cancelled);
    EXPECT_EQ(out.blocks.size(), 2u);
    // Returning false once n reaches 3 must end the run with OutputFailed after three blocks.
    out = lorvane::codectest::Run(InflateWith(InflateVariant::Deflate), packed, data.size(), 0, nullptr,
                                  [](size_t n) { return n < 3; });
    EXPECT_EQ(out.status, DecodeStatus::OutputFailed);
    EXPECT_EQ(out.blocks.size(), 3u);
}

TEST(Inflate, Deflate64MembersOfRealArchives) {
    for (const char* name : {"zip/deflate64/cc_lorem-ipsum-deflate64.zip", "zip/deflate64/sc_Zip.deflate64.zip",
                             "zip/deflate64/COMPRESS-380-dd.zip"}) {
        REQUIRE_SHARED_FIXTURE(path, name);
        SCOPED_TRACE(name);
        int decoded = 0;
        for (const auto& m : lorvane::codectest::ReadRawMembers(path)) {
            if (m.method != 9 && m.method != 8) continue;
            const auto variant = m.method == 9 ? InflateVariant::Deflate64 : InflateVariant::Deflate;
            const auto out = lorvane::codectest::Run(InflateWith(variant), m.data, m.uncompressedSize);
            EXPECT_EQ(out.status, DecodeStatus::Done) << m.name;
            EXPECT_EQ(lorvane::codectest::Crc32(out.data), m.crc) << m.name;
            ++decoded;
        }
        EXPECT_GT(decoded, 0);
    }
}

TEST(Inflate, SurvivesDamagedInput) {
    const std::string data = Sample(120000, 13, 30);
    const std::string packed = RawDeflate(data, 9, Z_DEFAULT_STRATEGY);
    std::mt19937 rng(17);
    for (int round = 0; round < 300; ++round) {
        std::string damaged = packed;
        // Every third round randomises the whole stream; the rest XOR a nonzero value into 1 to 5
        // random positions.
        if (round % 3 == 0) {
            for (char& c : damaged) c = static_cast<char>(rng());
        } else {
            for (int k = 0; k < 1 + round % 5; ++k)
                damaged[rng() % damaged.size()] ^= static_cast<char>(1 + rng() % 255);
        }
        // Both variants decode the same damaged bytes, and only the bound against the stated size
        // is checked.
        const uint64_t stated = rng() % 200000;
        for (InflateVariant v : {InflateVariant::Deflate, InflateVariant::Deflate64}) {
            const auto out = lorvane::codectest::Run(InflateWith(v), damaged, stated);
            EXPECT_LE(out.data.size(), stated);
        }
    }
}

}  // namespace
