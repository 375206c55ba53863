/*
 * Tests the decompressing stream over raw deflate data made with zlib. It checks the output and
 * the return codes for normal, short, truncated, corrupt and enciphered input. It also checks that
 * the source is left just after the compressed data, even if another reader moved it in between.
 */
#include "archives/core/decompressstream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>

#include "archives/core/zipcipher.h"

namespace lorvane::archives {
namespace {

// windowBits -15 asks zlib for raw deflate with no zlib header or trailer, which matches the -15
// the stream is built with.
std::string RawDeflate(const std::string& data) {
    z_stream z{};
    EXPECT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&z, data.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

std::string Text(size_t n) {
    std::string s;
    // Lines with numbers that vary compress well but are not a single repeat, so a wrong offset
    // shows up as a mismatch.
    for (size_t i = 0; s.size() < n; ++i) s += "line " + std::to_string(i * 7919 % 1000) + " of the member\n";
    s.resize(n);
    return s;
}

// Reads until Read returns 0 or less. last keeps that final value: 0 at a clean end, or a negative
// zlib code.
std::string ReadAll(TDecompressStream& d, int& last) {
    std::string out;
    std::vector<char> buf(32768);
    for (;;) {
        last = d.Read(buf.data(), 32768);
        if (last <= 0) break;
        out.append(buf.data(), static_cast<size_t>(last));
    }
    return out;
}

TEST(DecompressStream, InflatesAndLeavesSourceRightAfterTheData) {
    const std::string data = Text(200000);
    const std::string packed = RawDeflate(data);
    const std::string withTrailer = packed + "TRAILER";
    TMemoryStream32 src(std::vector<uint8_t>(withTrailer.begin(), withTrailer.end()));
    {
        TDecompressStream d(src, -15);
        int last = 0;
        EXPECT_TRUE(ReadAll(d, last) == data);
        EXPECT_EQ(last, 0);
        EXPECT_TRUE(d.EndOfStream());
        // The stream is read-only, so a write returns -1.
        EXPECT_EQ(d.Write("x", 1), -1);
    }
    // Checked after the stream is destroyed. The source must sit on the first trailer byte, not at
    // the end of whatever block was read ahead.
    EXPECT_EQ(src.Position(), static_cast<int64_t>(packed.size()));
}

TEST(DecompressStream, ShortReadReportsOnlyTheBytesProduced) {
    const std::string data = Text(5000);
    const std::string packed = RawDeflate(data);
    TMemoryStream32 src(std::vector<uint8_t>(packed.begin(), packed.end()));
    TDecompressStream d(src, -15);
    char buf[7000];
    // Asking for 7000 bytes of a 5000-byte member returns 5000, not the size of the request.
    EXPECT_EQ(d.Read(buf, 7000), 5000);
    EXPECT_EQ(std::string(buf, 5000), data);
}

TEST(DecompressStream, TruncatedInputEndsWithBufErrorAndNoPadding) {
    const std::string data = Text(100000);
    const std::string packed = RawDeflate(data);
    const std::string cut = packed.substr(0, packed.size() / 2);
    TMemoryStream32 src(std::vector<uint8_t>(cut.begin(), cut.end()));
    {
        TDecompressStream d(src, -15);
        int last = 0;
        const std::string out = ReadAll(d, last);
        // Input that ends early gives Z_BUF_ERROR after the last bytes that could be inflated.
        // What came out is an exact prefix of the data.
        EXPECT_EQ(last, Z_BUF_ERROR);
        EXPECT_LT(out.size(), data.size());
        EXPECT_TRUE(out == data.substr(0, out.size()));
    }
    EXPECT_EQ(src.Position(), static_cast<int64_t>(cut.size()));
}

TEST(DecompressStream, CorruptDataGivesANegativeCode) {
    TMemoryStream32 src(std::vector<uint8_t>(64, 0xFF));  // reserved block type
    TDecompressStream d(src, -15);
    char buf[100];
    EXPECT_EQ(d.Read(buf, 100), Z_DATA_ERROR);
    // The error repeats on the next call rather than turning into 0 or an end of stream.
    EXPECT_EQ(d.Read(buf, 100), Z_DATA_ERROR);
}

// 300000 bytes of text take several 32K reads of compressed input. Each block must go through the
// cipher in order for the key state to stay in step.
TEST(DecompressStream, EncryptedInputIsDecipheredBlockByBlock) {
    const std::string data = Text(300000);
    std::string packed = RawDeflate(data);
    TZipCipher writer;
    writer.InitKeys("pw");
    writer.EncipherBuffer(reinterpret_cast<uint8_t*>(packed.data()), packed.size());
    TMemoryStream32 src(std::vector<uint8_t>(packed.begin(), packed.end()));
    TZipCipher reader;
    reader.InitKeys("pw");
    TDecompressStream d(src, -15);
    d.Encrypted = true;
    d.Cipher = &reader;
    int last = 0;
    EXPECT_TRUE(ReadAll(d, last) == data);
}

TEST(DecompressStream, SourceMovedByAnotherReaderIsSetBack) {
    const std::string data = Text(50000);
    const std::string packed = RawDeflate(data);
    TMemoryStream32 src(std::vector<uint8_t>(packed.begin(), packed.end()));
    TDecompressStream d(src, -15);
    char buf[10];
    ASSERT_EQ(d.Read(buf, 10), 10);
    const int64_t pos = src.Position();
    // Another reader moving the shared source must not change what this stream inflates next.
    src.SetPosition(0);  // someone else read the file
    char rest[1000];
    ASSERT_EQ(d.Read(rest, 1000), 1000);
    EXPECT_EQ(std::string(rest, 1000), data.substr(10, 1000));
    EXPECT_GE(src.Position(), pos);
}

}  // namespace
}  // namespace lorvane::archives
