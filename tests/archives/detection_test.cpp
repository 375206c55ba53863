/*
 * Tests archive type detection on made-up and real files. Each case is written to a temporary file
 * under a chosen name, and TRegisterArchive is asked for the type, the start offset and the
 * headers it found. Helper builders make program files, tar headers and padded signatures. The
 * last test cuts and scrambles real archives to check that detection and the ZIP end scan stay
 * within bounds.
 */
#include "archives/detect/registerarchive.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "archives/detect/zipheaders.h"
#include "tests/archives/zipbuilder.h"
#include "tests/support/testsupport.h"

namespace lorvane::archives {
namespace {

using T = TArcType;

// Fills with 0x55 so the padding itself looks like no known signature. A head longer than size is
// cut.
std::string Pad(std::string head, size_t size, char fill = '\x55') {
    head.resize(size, fill);
    return head;
}

// Grows bytes with 0x55 as needed, then overwrites starting at pos.
std::string At(std::string bytes, size_t pos, const std::string& what) {
    if (bytes.size() < pos + what.size()) bytes.resize(pos + what.size(), '\x55');
    bytes.replace(pos, what.size(), what);
    return bytes;
}

// A program file whose header points its image end at byte 512.
std::string Program(size_t size) {
    std::string mz = Pad("MZ", size);
    mz[2] = 0;  // bytes in the last page
    mz[3] = 0;
    mz[4] = 2;  // pages: (2 - 1) * 512 = 512
    mz[5] = 0;
    return mz;
}

// Builds one tar header for a 6-byte "a.txt" of type '0', padded with zeros. The checksum is the
// byte sum with its own eight bytes counted as spaces, stored as six octal digits and a NUL.
std::string Tar(size_t size) {
    std::string h(512, '\0');
    h.replace(0, 5, "a.txt");
    h.replace(124, 11, "00000000006");
    h[156] = '0';
    unsigned sum = 0;
    for (size_t i = 0; i < 512; ++i) sum += i >= 148 && i < 156 ? 32 : static_cast<unsigned char>(h[i]);
    char field[8];
    std::snprintf(field, sizeof field, "%06o", sum);
    h.replace(148, 7, std::string(field, 6) + '\0');
    return Pad(h, size, '\0');
}

struct Detected {
    T type;
    int64_t start;
    THeaderTypeState found;
};

class Detection : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    // The name is part of the input because detection also looks at the extension, as the JAR case
    // shows.
    Detected Detect(const std::string& bytes, const std::string& name = "file.bin") {
        TRegisterArchive a;
        a.SetArchiveFile(dir.Write(name, bytes));
        return {a.ArcType(), a.ArchiveStart(), a.FoundHeaders()};
    }
};

// start is ArchiveStart. For a full ZIP it is counted back from the end past the 22-byte end
// record and 51 more bytes. A file too short to classify gives -1.
TEST_F(Detection, SignaturesAtTheStart) {
    const std::string zip = ziptest::Build({{"a.txt", "alpha\n"}});
    const struct {
        const char* what;
        std::string bytes;
        T type;
        int64_t start;
    } cases[] = {
        {"19 bytes", Pad("PK\x03\x04", 19), T::atNA, -1},
        {"zip", zip, T::atZip, static_cast<int64_t>(zip.size() - 22 - 51)},
        {"zip without end record", Pad("PK\x03\x04", 400), T::atZip, 0},
        {"zip behind zero bytes", Pad(std::string(5, '\0') + "PK\x03\x04", 400), T::atZip, 5},
        {"PKG5", Pad("PKG5", 100), T::atUnknown, -1},
        {"PK 47 34", Pad("PK\x47\x34", 100), T::atNA, 0},
        {"PK 07 08", Pad("PK\x07\x08", 100), T::atZipMV, 0},
        {"Rar!", Pad("Rar!\x1A\x07", 100), T::atRar, 0},
        {"MSCF", Pad(std::string("MSCF\0\0\0\0", 8), 100), T::atCab, 0},
        {"gzip", Pad("\x1F\x8B\x08", 100), T::atGZip, 0},
        {"arj", Pad("\x60\xEA", 100), T::atArj, 0},
        {"zoo", Pad("ZOO 2.10", 100), T::atZoo, 0},
        {"ha", Pad("HA", 100), T::atHA, 0},
        {"pak", Pad("\x1A\x0A", 100), T::atPak, 0},
        {"arc", Pad("\x1A\x08", 100), T::atArc, 0},
        {"arc sfx mark", Pad("\xB7\x92", 100), T::atArcExe, 7716},
        {"msgz", Pad("\x13\x5D\x65\x8C", 100), T::atMsGZ, 0},
        {"bh", Pad("BH\x05\x07", 100), T::atBh, 0},
        {"lha", Pad(std::string("\x20\x00-lh5-", 7), 100), T::atLha, 0},
        {"lha behind 128 bytes", At(std::string(128, '\0') + Pad("xx", 300), 130, "-lh5-"), T::atLha, 128},
        {"ace", At(Pad("", 100), 7, "**ACE**"), T::atAce, 0},
        {"uue", "begin 644 a.txt\n&86QP:&$*\n`\nend\n", T::atUUE, 0},
        {"uue after other lines", "hello\nbegin\nM86QP:&$*\nend\n", T::atUUE, 0},
        {"tar", Tar(1024), T::atTar, 0},
        {"tar with bad checksum", At(Tar(1024), 0, "b"), T::atNA, 0},
        {"text", Pad("just some text here", 3000, 't'), T::atNA, 0},
    };
    for (const auto& c : cases) {
        const Detected d = Detect(c.bytes);
        EXPECT_EQ(d.type, c.type) << c.what;
        EXPECT_EQ(d.start, c.start) << c.what;
    }
}

// A lone local header with no end record is marked as having only local headers. The same ZIP
// bytes become atJar under an upper-case .JAR name.
TEST_F(Detection, ZipModesAndJar) {
    const Detected local = Detect(Pad("PK\x03\x04", 400));
    EXPECT_EQ(local.found, THeaderTypeState::Only(THeaderType::htLocal));
    const std::string zip = testsupport::ReadFile(testsupport::TestData("archives/plain.zip"));
    EXPECT_EQ(Detect(zip, "x.JAR").type, T::atJar);
    EXPECT_EQ(Detect(zip, "x.zip").type, T::atZip);
    EXPECT_FALSE(Detect(zip).found.Has(THeaderType::htNone));
}

TEST_F(Detection, SignaturesFurtherOn) {
    const struct {
        const char* what;
        std::string bytes;
        T type;
        int64_t start;
    } cases[] = {
        // "Rar" with another fourth byte falls through to the scan from 0.
        {"rar later", At(Pad("Rar?", 9000), 5000, "Rar!"), T::atRarExe, 5000},
        // A cabinet found by a scan from 0 is passed over.
        {"cab in data", At(Pad("data", 9000), 100, std::string("MSCF\0\0\0\0", 8)), T::atNA, 0},
        // A program file is scanned from 17000, where a cabinet counts.
        {"cab in program", At(Program(30000), 20000, std::string("MSCF\0\0\0\0", 8)), T::atCabExe, 20000},
        {"cab in program before 17000", At(Program(30000), 9000, std::string("MSCF\0\0\0\0", 8)), T::atNA, 0},
        {"zip at 7612 in program", At(Program(9000), 7612, "PK\x03\x04"), T::atZipExe, 0},
        {"arc at 6674 in program", At(Program(9000), 6674, "\x1A\x08"), T::atArcExe, 0},
        {"lha at 1947 in program", At(Program(3000), 1947, "-lh5-"), T::atLhaExe, 0},
        {"rar behind program image", At(Program(3000), 512, "Rar!"), T::atRarExe, 512},
        {"arj behind program image", At(At(Program(3000), 512, "\x60\xEA\x02\x00"), 524, "\x60\xEA"), T::atArjExe, 512},
    };
    for (const auto& c : cases) {
        const Detected d = Detect(c.bytes);
        EXPECT_EQ(d.type, c.type) << c.what;
        EXPECT_EQ(d.start, c.start) << c.what;
    }
}

TEST_F(Detection, ZipInsideAProgramFile) {
    const std::string zip = ziptest::Build({{"a.txt", "alpha\n"}}, {});
    // A program file ahead of the ZIP shifts the expected start by exactly its 20000 bytes.
    const Detected d = Detect(Program(20000) + zip, "setup.exe");
    EXPECT_EQ(d.type, T::atZipExe);
    EXPECT_EQ(d.start, 20000 + static_cast<int64_t>(zip.size()) - 22 - 51);
}

// Own fixtures must always be present. The shared ones may be absent, and the first missing path
// skips the rest of the test.
TEST_F(Detection, RealFiles) {
    const struct {
        const char* fixture;
        T type;
    } own[] = {
        {"archives/plain.zip", T::atZip}, {"archives/encrypted-7z.zip", T::atZip}, {"archives/small.cab", T::atCab},
        {"archives/small.tar", T::atTar}, {"archives/small.gz", T::atGZip},        {"archives/small.uue", T::atUUE},
    };
    for (const auto& c : own) {
        TRegisterArchive a;
        a.SetArchiveFile(testsupport::TestData(c.fixture));
        EXPECT_EQ(a.ArcType(), c.type) << c.fixture;
    }
    const struct {
        const char* fixture;
        T type;
    } shared[] = {
        {"rar/v15/sc_Rar15.rar", T::atRar},
        {"rar/misc/sc_Rar.jpeg.jpg", T::atRarExe},
        {"zip/split-infozip-stored/Infozip.nocomp.multi.zip", T::atZipMV},
        {"zip/split-infozip-stored/Infozip.nocomp.multi.z01", T::atZipMV},
        {"zip/split-missing-volume/tika_test-documents-spanned.zip", T::atZipMV},
        {"zip/sfx/la_test_read_format_zip_sfx.bin", T::atZip},
    };
    for (const auto& c : shared) {
        const std::string path = testsupport::SharedFixture(c.fixture);
        if (path.empty()) GTEST_SKIP() << "shared fixtures missing";
        TRegisterArchive a;
        a.SetArchiveFile(path);
        EXPECT_EQ(a.ArcType(), c.type) << c.fixture;
    }
}

// A missing file or a folder leaves no archive file and no type. A file deleted after detection
// shows up as atFileOpenErr when the type is set again, while the stored path stays.
TEST_F(Detection, MissingAndVanishedFiles) {
    TRegisterArchive a;
    a.SetArchiveFile(dir / "missing.zip");
    EXPECT_EQ(a.ArcType(), T::atNA);
    EXPECT_EQ(a.ArchiveFile(), "");
    a.SetArchiveFile(dir.path());  // a folder is no archive file
    EXPECT_EQ(a.ArchiveFile(), "");
    const std::string path = dir.Write("x.zip", testsupport::ReadFile(testsupport::TestData("archives/plain.zip")));
    a.SetArchiveFile(path);
    EXPECT_EQ(a.ArcType(), T::atZip);
    ::unlink(path.c_str());
    a.SetArcType(T::atCab);
    EXPECT_EQ(a.ArcType(), T::atFileOpenErr);
    EXPECT_EQ(a.ArchiveFile(), path);
}

// Headers enciphered with a key are still classified as ZIP. The mark is cleared when a plain
// archive is loaded.
TEST_F(Detection, EncipheredHeadersAreClassifiedAndMarked) {
    ziptest::Options o;
    o.headerKey = TZipKeys{1, 2, 3};
    TRegisterArchive a;
    a.SetArchiveFile(dir.Write("pl.zip", ziptest::Build({{"a.txt", "alpha\n"}}, o)));
    EXPECT_EQ(a.ArcType(), T::atZip);
    EXPECT_TRUE(a.HeadersEnciphered());
    a.SetArchiveFile(testsupport::TestData("archives/plain.zip"));
    EXPECT_FALSE(a.HeadersEnciphered());
}

}  // namespace
}  // namespace lorvane::archives

namespace lorvane::archives {
namespace {

// Truncated and damaged copies of real archives: detection and the
// directory search must answer something sensible, never crash or read
// outside their buffers (the sanitizers watch).
TEST(DetectionRobustness, TruncatedAndDamagedArchives) {
    testsupport::TempDir dir;
    for (const char* fixture : {"archives/plain.zip", "archives/traversal.zip", "archives/small.cab"}) {
        const std::string good = testsupport::ReadFile(testsupport::TestData(fixture));
        // Every 13-byte prefix is tried, from empty up to the whole file. ArchiveStart may be -1
        // but never lower.
        for (size_t len = 0; len <= good.size(); len += 13) {
            TRegisterArchive a;
            a.SetArchiveFile(dir.Write("cut.zip", good.substr(0, len)));
            EXPECT_GE(a.ArchiveStart(), -1);
        }
        // A fixed-seed linear congruential generator makes the damage the same on every run. Each
        // round overwrites four bytes.
        uint32_t seed = 12345;
        for (int round = 0; round < 300; ++round) {
            std::string bad = good;
            for (int k = 0; k < 4; ++k) {
                seed = seed * 1103515245u + 12345u;
                const size_t at = (seed >> 8) % bad.size();
                bad[at] = static_cast<char>(seed >> 24);
            }
            TMemoryStream32 s(std::vector<uint8_t>(bad.begin(), bad.end()));
            TRegisterArchive a;
            a.DetectArcType(&s);
            const TZipDirectory d = ScanZipEnd(s);
            // Whatever the damage, the self-extractor offset found by the end scan must stay
            // between 0 and the file size.
            EXPECT_GE(d.sfxOffset, 0);
            EXPECT_LE(d.sfxOffset, static_cast<int64_t>(bad.size()));
        }
    }
}

}  // namespace
}  // namespace lorvane::archives
