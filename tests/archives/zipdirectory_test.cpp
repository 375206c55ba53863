#include "archives/detect/zipdirectory.h"

#include <gtest/gtest.h>

#include "archives/core/bytes.h"
#include "archives/detect/zipheaders.h"
#include "tests/archives/zipbuilder.h"
#include "tests/support/testsupport.h"

namespace lorvane::archives {
namespace {

using HT = THeaderType;

THeaderTypeState Set(std::initializer_list<HT> types) {
    THeaderTypeState s;
    for (HT t : types) s.Add(t);
    return s;
}

TZipDirectory Scan(const std::string& bytes, const std::optional<TZipKeys>& headerKey = std::nullopt) {
    TMemoryStream32 s(std::vector<uint8_t>(bytes.begin(), bytes.end()));
    TZipCipher cipher;
    return ScanZipEnd(s, cipher, headerKey);
}

TZipDirectory ScanFile(const std::string& path) {
    TFileStream32 s(path, fmOpenRead);
    EXPECT_GE(s.Handle(), 0) << path;
    return ScanZipEnd(s);
}

const THeaderTypeState kFound = Set({HT::htEnding, HT::htCentral, HT::htLocal});
const std::vector<ziptest::Entry> kTwo = {{"a.txt", "alpha\n"}, {"dir/b.txt", "bravo\n"}};

TEST(ZipDirectory, RealArchives) {
    const TZipDirectory plain = ScanFile(testsupport::TestData("archives/plain.zip"));
    EXPECT_EQ(plain.found, kFound);
    EXPECT_EQ(plain.start, static_cast<int64_t>(plain.directoryOffset));
    EXPECT_EQ(plain.sfxOffset, 0);
    EXPECT_EQ(Le32(plain.firstLocal.data()), platform::zipformat::kLocalHeaderSignature);
}

TEST(ZipDirectory, SharedSamples) {
    const struct {
        const char* fixture;
        THeaderTypeState found;
        int64_t start;
        int64_t sfxOffset;
    } cases[] = {
        {"zip/zip64/sc_Zip.zip64.zip", Set({HT::htEnding, HT::htLocator, HT::htEnding64, HT::htCentral, HT::htLocal}),
         60959, 0},
        {"zip/sfx/libzip_junk-at-start.zip", kFound, 192, 4},  // offsets not adjusted for 4 bytes
        {"zip/sfx/la_test_read_format_zip_sfx.bin", kFound, 1176, 1024},
        {"zip/sfx/dn_prepended.zip", kFound, 0x383, 0},  // offsets adjusted
        {"zip/split-infozip-stored/Infozip.nocomp.multi.zip", Set({HT::htEnding, HT::htCentral}), 0x897E, 0},
    };
    for (const auto& c : cases) {
        const std::string path = testsupport::SharedFixture(c.fixture);
        if (path.empty()) GTEST_SKIP() << "shared fixtures missing";
        const TZipDirectory d = ScanFile(path);
        EXPECT_EQ(d.found, c.found) << c.fixture;
        EXPECT_EQ(d.start, c.start) << c.fixture;
        EXPECT_EQ(d.sfxOffset, c.sfxOffset) << c.fixture;
    }
}

TEST(ZipDirectory, DataInFrontOfAnyLength) {
    for (size_t junk : {size_t{1}, size_t{4096}, size_t{100000}}) {
        ziptest::Options o;
        o.prefix = std::string(junk, 'j');
        const TZipDirectory d = Scan(ziptest::Build(kTwo, o));
        EXPECT_EQ(d.found, kFound) << junk;
        EXPECT_EQ(d.sfxOffset, static_cast<int64_t>(junk));
        o.adjustOffsets = true;
        const TZipDirectory adjusted = Scan(ziptest::Build(kTwo, o));
        EXPECT_EQ(adjusted.found, kFound) << junk;
        EXPECT_EQ(adjusted.sfxOffset, 0);
    }
}

TEST(ZipDirectory, Zip64RecordsWithAndWithoutDataInFront) {
    ziptest::Options o;
    o.zip64 = true;
    const std::string bare = ziptest::Build(kTwo, o);
    const TZipDirectory d = Scan(bare);
    EXPECT_EQ(d.found, Set({HT::htEnding, HT::htLocator, HT::htEnding64, HT::htCentral, HT::htLocal}));
    EXPECT_EQ(d.directorySize, 46u + 5 + 46 + 9);
    o.prefix = std::string(777, 'x');
    const TZipDirectory shifted = Scan(ziptest::Build(kTwo, o));
    EXPECT_TRUE(shifted.found.Has(HT::htLocal));
    EXPECT_EQ(shifted.sfxOffset, 777);
    EXPECT_EQ(shifted.start, d.start + 777);
}

TEST(ZipDirectory, LongEndRecordForm) {
    ziptest::Options o;
    o.longEndRecord = true;
    const TZipDirectory d = Scan(ziptest::Build(kTwo, o));
    EXPECT_EQ(d.endRecordSize, 26u);
    EXPECT_EQ(d.found, kFound);
}

TEST(ZipDirectory, WhatIsNotFound) {
    // An end record more than 32768 bytes before the end, whose comment
    // does not reach the end of the file.
    ziptest::Options comment;
    comment.comment = std::string(40000, 'c');
    const TZipDirectory far = Scan(ziptest::Build(kTwo, comment) + std::string(100, 't'));
    EXPECT_TRUE(far.found.Empty());
    EXPECT_EQ(far.start, 0);
    // An empty archive is only its 22-byte end record, at offset 0, which a
    // window of size - 1 bytes does not reach.
    const TZipDirectory empty = Scan(ziptest::Build({}));
    EXPECT_TRUE(empty.found.Empty());
    // Too short, or nothing at all.
    EXPECT_TRUE(Scan("PK\x05\x06").found.Empty());
    EXPECT_TRUE(Scan("").found.Empty());
}

TEST(ZipDirectory, EndRecordFoundByTheCommentThatEndsTheFile) {
    const TZipDirectory plain = Scan(ziptest::Build(kTwo));
    const struct {
        const char* what;
        std::string comment;
        std::string after;  // bytes past the comment
    } cases[] = {
        {"a comment of 40000 bytes", std::string(40000, 'c'), ""},
        {"the longest comment", std::string(65535, 'c'), ""},
        // Nearest to the end is a signature inside the comment.
        {"a comment holding an end record signature", "note PK\x05\x06 " + std::string(40, 'c'), ""},
        // No comment ends the file: the nearest signature is taken.
        {"bytes after a short comment", "short", std::string(100, 't')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ziptest::Options o;
        o.comment = c.comment;
        const TZipDirectory d = Scan(ziptest::Build(kTwo, o) + c.after);
        EXPECT_EQ(d.found, kFound);
        EXPECT_EQ(d.start, plain.start);
        EXPECT_EQ(d.sfxOffset, 0);
    }
    // Enciphered, its comment length is read with the header key.
    const TZipKeys key{0x11111111u, 0x22222222u, 0x33333333u};
    ziptest::Options o;
    o.comment = std::string(40000, 'c');
    o.headerKey = key;
    const TZipDirectory enciphered = Scan(ziptest::Build(kTwo, o), key);
    EXPECT_EQ(enciphered.found, kFound);
    EXPECT_FALSE(enciphered.enciphered);
}

// A stored member whose data holds an end record (declaring one entry of
// `directorySize` bytes) whose comment reaches exactly the end of the
// archive, which has `after` bytes past its real end record.
std::string InnerEndRecordReachingTheEnd(uint32_t directorySize, const std::string& after) {
    testzip::EndRecord inner;
    inner.entries = 1;
    inner.directorySize = directorySize;
    const auto build = [&](uint16_t commentLength) {
        inner.commentLength = commentLength;
        const std::vector<ziptest::Entry> entries = {
            {"inner.zip", "stored data " + testzip::EndOfDirectory(inner) + " more data"}, {"b.txt", "bravo\n"}};
        return ziptest::Build(entries) + after;
    };
    const std::string first = build(0);
    const size_t at = first.find(testzip::EndOfDirectory(inner));
    return build(static_cast<uint16_t>(first.size() - at - platform::zipformat::kEndRecordSize));
}

TEST(ZipDirectory, AnEndRecordIsTakenOnlyWithWhatItPointsAt) {
    // From a comment of 65461 bytes the ZIP64 end record, and from 65517 its
    // locator, lie before the last 65558 bytes.
    for (size_t comment : {size_t{65460}, size_t{65461}, size_t{65516}, size_t{65517}, size_t{65535}}) {
        SCOPED_TRACE(comment);
        ziptest::Options o;
        o.zip64 = true;
        o.comment = std::string(comment, 'c');
        const TZipDirectory d = Scan(ziptest::Build(kTwo, o));
        EXPECT_EQ(d.found, Set({HT::htEnding, HT::htLocator, HT::htEnding64, HT::htCentral, HT::htLocal}));
        EXPECT_EQ(d.directorySize, 46u + 5 + 46 + 9);
        EXPECT_EQ(d.start, static_cast<int64_t>(d.directoryOffset));
    }
    // An end record inside a stored member whose comment ends the file, with
    // bytes after the real end record: its directory is not there, so the
    // real one is taken.
    const struct {
        const char* what;
        uint32_t directorySize;
    } inner[] = {
        {"pointing before the file", 0x7FFFFFFFu},
        {"pointing into the member's data", 10},
    };
    for (const auto& c : inner) {
        SCOPED_TRACE(c.what);
        const std::string bytes = InnerEndRecordReachingTheEnd(c.directorySize, std::string(100, 't'));
        const TZipDirectory d = Scan(bytes);
        EXPECT_EQ(d.found, kFound);
        EXPECT_EQ(d.start, static_cast<int64_t>(d.directoryOffset));
        EXPECT_EQ(Le32(reinterpret_cast<const uint8_t*>(bytes.data()) + d.start),
                  platform::zipformat::kCentralHeaderSignature);
    }
    // An end record that declares an empty directory has none to check.
    ziptest::Options emptyWithComment;
    emptyWithComment.comment = std::string(40000, 'c');
    const std::string empty = "data in front" + ziptest::Build({}, emptyWithComment);
    const TZipDirectory none = Scan(empty);
    EXPECT_EQ(none.found, THeaderTypeState::Only(HT::htEnding));
    EXPECT_EQ(none.start, static_cast<int64_t>(empty.size() - 40000 - 22));
}

TEST(ZipDirectory, NoDirectoryThatCanBeReadFallsBackToLocalHeaders) {
    // The only end record's directory lies before the start of the file.
    std::string z = ziptest::Build(kTwo);
    testzip::Set32(z, z.size() - 22 + 12, 0x7FFFFFFFu);
    const TZipDirectory d = Scan(z);
    EXPECT_EQ(d.found, THeaderTypeState::Only(HT::htLocal));
    EXPECT_EQ(d.start, 0);
}

TEST(ZipDirectory, MisplacedDirectoryFallsBackToLocalHeaders) {
    ziptest::Options o;
    o.directorySizeDelta = 5;  // the directory is not where the end record says
    const TZipDirectory d = Scan(ziptest::Build(kTwo, o));
    EXPECT_EQ(d.found, THeaderTypeState::Only(HT::htLocal));
    EXPECT_EQ(d.start, 0);
    // With its first local header past the first four windows nothing is found.
    o.prefix = std::string(4 * 32768 + 10, 'j');
    const TZipDirectory none = Scan(ziptest::Build(kTwo, o));
    EXPECT_EQ(none.found, THeaderTypeState::Only(HT::htEnding));
    EXPECT_EQ(none.start, -1);
}

TEST(ZipDirectory, HostileSizesAndOffsetsStayInBounds) {
    std::string z = ziptest::Build(kTwo);
    const size_t end = z.size() - 22;
    for (uint32_t size : {0xFFFFFFFFu, 0x7FFFFFFFu, 0u}) {
        std::string bad = z;
        testzip::Set32(bad, end + 12, size);
        testzip::Set32(bad, end + 16, 0xFFFFFFF0u);
        const TZipDirectory d = Scan(bad);
        EXPECT_GE(d.sfxOffset, 0);
        EXPECT_LE(d.sfxOffset, static_cast<int64_t>(bad.size()));
    }
    // A first member whose local header offset points past the file.
    std::string off = z;
    const size_t central = static_cast<size_t>(Scan(z).start);
    testzip::Set32(off, central + platform::zipformat::central::kLocalHeaderOffset, 0xFFFFFFF0u);
    const TZipDirectory d = Scan(off);
    EXPECT_TRUE(d.found.Has(HT::htCentral));
    EXPECT_FALSE(d.found.Has(HT::htLocal));
}

TEST(ZipDirectory, EncipheredRecordsNeedTheHeaderKey) {
    const TZipKeys key{0x11111111u, 0x22222222u, 0x33333333u};
    ziptest::Options o;
    o.headerKey = key;
    const std::string z = ziptest::Build(kTwo, o);
    const TZipDirectory without = Scan(z);
    EXPECT_TRUE(without.enciphered);
    EXPECT_EQ(without.found, THeaderTypeState::Only(HT::htEnding));
    const TZipDirectory with = Scan(z, key);
    EXPECT_FALSE(with.enciphered);
    EXPECT_EQ(with.found, kFound);
    const platform::zipformat::CentralHeader first = platform::zipformat::DecodeCentralHeader(with.firstCentral);
    EXPECT_EQ(first.localHeaderOffset, 0u);  // deciphered
    EXPECT_EQ(first.nameLength, 5u);         // of a.txt
}

}  // namespace
}  // namespace lorvane::archives
