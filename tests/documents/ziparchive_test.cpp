/*
 * Tests TZipArchive, which loads a ZIP container from bytes, a stream or a file and returns
 * members by index or caseless name, whole or in pieces through OpenMember. The testzip builder
 * makes the containers, including bad CRCs, lying sizes, comments, trailers, data descriptors and
 * ZIP64 fields. Load lets a test load and use an archive in one expression, and ErrorOf turns a
 * failed whole read into its message so messages compare as strings.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "documents/zip/ziparchive.h"
#include "tests/support/testsupport.h"
#include "tests/support/testzip.h"

using lorvane::documents::EZipError;
using lorvane::documents::EZipFileCRCError;
using lorvane::documents::TZipArchive;
using lorvane::testzip::Member;

namespace {

TZipArchive& Load(TZipArchive& zip, const std::string& bytes) {
    zip.LoadFromBytes(bytes);
    return zip;
}

// Each call is a full read, so it counts toward MaxTotalSize like any other read.
std::string ErrorOf(TZipArchive& zip, const std::string& name) {
    try {
        zip.GetDataByName(name);
    } catch (const EZipError& e) {
        return e.what();
    }
    return "(no error)";
}

}  // namespace

TEST(ZipArchive, StoredAndDeflatedMembersByCaselessName) {
    const std::string big(100000, 'x');
    const std::string bytes =
        lorvane::testzip::Build({{.name = "word/document.xml", .content = "<doc/>"},
                                 {.name = "mimetype", .content = "application/epub+zip", .method = 0},
                                 {.name = "Big.bin", .content = big},
                                 {.name = "WORD/DOCUMENT.XML", .content = "second"}});
    TZipArchive zip;
    Load(zip, bytes);
    ASSERT_EQ(zip.Count(), 4);
    // Of the two names that differ only in case, the first member wins.
    EXPECT_EQ(zip.GetDataByName("Word/Document.XML"), "<doc/>");  // the first of two equal names
    EXPECT_EQ(zip.GetDataByName("mimetype"), "application/epub+zip");
    EXPECT_EQ(zip.GetDataByName("big.bin"), big);
    // An absent name gives an empty string, not an exception, while an index outside 0..3 throws.
    EXPECT_EQ(zip.GetDataByName("absent"), "");
    EXPECT_EQ(zip.IndexOf("absent"), -1);
    EXPECT_THROW(zip.GetData(4), EZipError);
    EXPECT_THROW(zip.GetData(-1), EZipError);
    EXPECT_EQ(lorvane::documents::ZipCrc32(""), 0u);
}

TEST(ZipArchive, FindsTheDirectoryThroughCommentPrefixAndDescriptor) {
    const std::vector<Member> members = {{.name = "a.xml", .content = "alpha", .descriptor = true},
                                         {.name = "b.xml", .content = "beta", .method = 0}};
    struct Case {
        const char* what;
        lorvane::testzip::Layout options;
    };
    // A 3000-byte comment moves the end record away from the end, a comment holding the end
    // record's signature offers a false match, and a trailer puts bytes after the record.
    const Case cases[] = {
        {"plain", {}},
        {"comment", {.comment = std::string(3000, 'c')}},
        {"comment holding an end signature", {.comment = "PK\x05\x06 not a record"}},
        {"bytes after the record", {.trailer = "junk"}},
    };
    for (const Case& c : cases) {
        TZipArchive zip;
        Load(zip, lorvane::testzip::Build(members, c.options));
        EXPECT_EQ(zip.GetDataByName("a.xml"), "alpha") << c.what;
        EXPECT_EQ(zip.GetDataByName("b.xml"), "beta") << c.what;
    }
    // Read through a stream that starts in the middle of other data.
    std::istringstream stream("HEAD" + lorvane::testzip::Build(members));
    // The archive starts four bytes into the stream, after "HEAD", and loading begins at the
    // current position.
    stream.seekg(4);
    TZipArchive zip;
    zip.LoadFromStream(stream);
    EXPECT_EQ(zip.GetDataByName("b.xml"), "beta");
}

TEST(ZipArchive, BadMembersRaiseNamedErrors) {
    const std::string deflated = lorvane::testzip::RawDeflate("hello world");
    const std::string bytes = lorvane::testzip::Build({
        {.name = "crc", .content = "hello", .crc = 0x12345678},
        {.name = "corrupt", .content = "hello", .packed = std::string("\xff\xff\xff\xff", 4)},
        {.name = "method", .content = "hello", .method = 12, .packed = lorvane::testzip::RawDeflate("hello")},
        {.name = "short", .content = "hello world", .packed = deflated, .statedSize = 20},
        {.name = "truncated", .content = "hello world", .packed = deflated.substr(0, 3)},
    });
    TZipArchive zip;
    Load(zip, bytes);
    EXPECT_EQ(ErrorOf(zip, "crc"), "CRC Error in \"crc\".");
    // Damaged deflate data raises a bare "Error", unlike the other messages, which name the
    // member.
    EXPECT_EQ(ErrorOf(zip, "corrupt"), "Error");
    EXPECT_EQ(ErrorOf(zip, "method"), "Unsupported compression method 12 in \"method\".");
    // Stating 20 bytes for 11 and cutting the stream to 3 bytes both end as CRC errors.
    EXPECT_EQ(ErrorOf(zip, "short"), "CRC Error in \"short\".");
    EXPECT_EQ(ErrorOf(zip, "truncated"), "CRC Error in \"truncated\".");
    // ErrorOf caught this same failure as an EZipError, so the CRC error is of both types.
    EXPECT_THROW(zip.GetDataByName("crc"), EZipFileCRCError);
}

TEST(ZipArchive, InflatedSizeIsBounded) {
    // A member that states a small size and inflates to much more, and one
    // that states more than the limit: neither is inflated into memory.
    const std::string zeros(4 << 20, '\0');
    const std::string bytes = lorvane::testzip::Build({
        {.name = "liar", .content = zeros, .statedSize = 1000},
        {.name = "huge", .content = "x", .statedSize = 0x20000000},
    });
    TZipArchive zip;
    Load(zip, bytes);
    // 4 MiB of zeros stated as 1000 bytes stops with its own message; 0x20000000, which is 512
    // MiB, is refused as too large.
    EXPECT_EQ(ErrorOf(zip, "liar"), "Member larger than its stated size: \"liar\".");
    EXPECT_EQ(ErrorOf(zip, "huge"), "Member too large: \"huge\".");

    // Reading members again and again is bounded in all.
    TZipArchive again;
    // With a total of 10, two reads of the 4-byte member reach 8 and a third would reach 12, so
    // the third throws.
    again.MaxTotalSize = 10;
    Load(again, lorvane::testzip::Build({{.name = "m", .content = "1234"}}));
    EXPECT_EQ(again.GetDataByName("m"), "1234");
    EXPECT_EQ(again.GetDataByName("m"), "1234");
    EXPECT_EQ(ErrorOf(again, "m"), "Archive members too large in all at \"m\".");
}

TEST(ZipArchive, SizesBeyondTheContainerReadWhatIsThere) {
    // Compressed sizes that claim far more than the container holds: a
    // deflated member inflates from the bytes that are there, a stored one
    // cannot be whole, and neither makes a buffer of the claimed size.
    const std::string text = "hello hello hello hello";
    // Writes little-endian sizes into the local header at bytes 18 and 22 and into the central
    // header at offsets 20 and 24 from its signature; an uncompressed value of 0 keeps the real
    // size.
    const auto overstate = [](std::string bytes, uint32_t compressed, uint32_t uncompressed) {
        const auto put32 = [&bytes](size_t at, uint32_t v) {
            for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
        };
        const size_t central = bytes.find("PK\x01\x02");
        put32(18, compressed);
        put32(central + 20, compressed);
        if (uncompressed != 0) {
            put32(22, uncompressed);
            put32(central + 24, uncompressed);
        }
        return bytes;
    };
    TZipArchive deflated;
    Load(deflated, overstate(lorvane::testzip::Build({{.name = "m", .content = text}}), 0x7FFFFFF0, 0));
    // A compressed size of nearly 2 GiB still gives back the text from the bytes that are there.
    EXPECT_EQ(deflated.GetDataByName("m"), text);
    TZipArchive huge;
    Load(huge, overstate(lorvane::testzip::Build({{.name = "m", .content = text}}), 0x7FFFFFF0, 0x0FFFFFF0));
    // Also claiming about 256 MiB uncompressed turns the same member into a CRC error.
    EXPECT_EQ(ErrorOf(huge, "m"), "CRC Error in \"m\".");
    TZipArchive stored;
    Load(stored,
         overstate(lorvane::testzip::Build({{.name = "m", .content = text, .method = 0}}), 0x0FFFFFF0, 0x0FFFFFF0));
    EXPECT_EQ(ErrorOf(stored, "m"), "CRC Error in \"m\".");
}

TEST(ZipArchive, Zip64SizesComeFromTheDirectory) {
    // Local sizes held in ZIP64 fields (as Python writes with force_zip64):
    // the central sizes stand, or the central ZIP64 field when the central
    // header holds the mark as well.
    const std::string big(70000, 'z');
    const std::string bytes = lorvane::testzip::Build({
        {.name = "deflated", .content = "deflated text", .zip64Local = true},
        {.name = "stored", .content = "stored text", .method = 0, .zip64Local = true},
        {.name = "both", .content = big, .zip64Central = true, .zip64Local = true},
        {.name = "both stored", .content = "both stored", .method = 0, .zip64Central = true, .zip64Local = true},
        {.name = "central only", .content = "central", .zip64Central = true},
    });
    TZipArchive zip;
    Load(zip, bytes);
    EXPECT_EQ(zip.GetDataByName("deflated"), "deflated text");
    EXPECT_EQ(zip.GetDataByName("stored"), "stored text");
    // "both" takes its sizes from the central ZIP64 field, and the members whose central header
    // has no mark take the ordinary central sizes.
    EXPECT_EQ(zip.GetDataByName("both"), big);
    EXPECT_EQ(zip.GetDataByName("both stored"), "both stored");
    EXPECT_EQ(zip.GetDataByName("central only"), "central");

    // A mark without its field stays a claim of 4 GiB.
    std::string noField =
        lorvane::testzip::Build({{.name = "m", .content = "text", .zip64Central = true, .zip64Local = true}});
    // The fixed central header is 46 bytes and the one-byte name "m" follows, so byte 46 + 1 is
    // the low byte of the extra field's id; the sizes keep their mark, which is then read as 4 GiB
    // and refused.
    noField[noField.find("PK\x01\x02") + 46 + 1] = 0x09;  // the central field's id: no longer ZIP64
    TZipArchive marked;
    Load(marked, noField);
    EXPECT_EQ(ErrorOf(marked, "m"), "Member too large: \"m\".");
}

TEST(ZipArchive, NoDirectoryMeansNoMembers) {
    const std::string valid = lorvane::testzip::Build({{.name = "a", .content = "alpha"}});
    const std::string inputs[] = {
        "",
        "PK",
        "not a zip at all, just some text that is long enough",
        valid.substr(0, valid.size() - 5),  // the end record cut
        valid.substr(valid.size() - 22),    // the end record only: offsets point nowhere
    };
    for (const std::string& in : inputs) {
        TZipArchive zip;
        Load(zip, in);
        EXPECT_EQ(zip.GetDataByName("a"), "") << in.size();
    }
    TZipArchive zip;
    EXPECT_THROW(zip.LoadFromFile("/nonexistent/zip/file.zip"), EZipError);
}

TEST(ZipArchive, SharedZipBombFixtureInflatesOnlyToItsStatedSize) {
    // A highly compressed 8 MB member written with a data descriptor: it
    // comes out at exactly its stated size, which is within the limit.
    REQUIRE_SHARED_FIXTURE(path, "xlsx/cc_zipbomb.xlsx");
    TZipArchive zip;
    zip.LoadFromFile(path);
    EXPECT_EQ(zip.GetDataByName("[Content_Types].xml").size(), 8390036u);
    EXPECT_FALSE(zip.GetDataByName("xl/workbook.xml").empty());
}

TEST(ZipArchive, MembersReadInPiecesAsWhole) {
    // Read in pieces, a member gives the bytes and the errors of a whole
    // read; the bound of a whole read does not apply.
    std::string big;
    // About 229000 bytes, so a read takes many 1000-byte pieces and the stored member holds 70000
    // of them.
    for (int i = 0; i < 40000; ++i) big += std::to_string(i) + ' ';
    const std::string deflated = lorvane::testzip::RawDeflate("hello world");
    const std::string bytes = lorvane::testzip::Build({
        {.name = "big", .content = big},
        {.name = "stored", .content = big.substr(0, 70000), .method = 0},
        {.name = "empty", .content = ""},
        {.name = "crc", .content = "hello", .crc = 0x12345678},
        {.name = "corrupt", .content = "hello", .packed = std::string("\xff\xff\xff\xff", 4)},
        {.name = "liar", .content = big, .statedSize = 1000},
        {.name = "short", .content = "hello world", .packed = deflated, .statedSize = 20},
    });
    const auto readInPieces = [](TZipArchive& zip, const std::string& name) -> std::string {
        try {
            const auto member = zip.OpenMember(zip.IndexOf(name));
            std::string out;
            char piece[1000];
            // Read returns the count of bytes placed, and 0 ends the loop; a failure partway drops
            // what was read and gives the error in the form used below.
            for (size_t n; (n = member->Read(piece, sizeof piece)) > 0;) out.append(piece, n);
            return out;
        } catch (const EZipError& e) {
            return std::string("error: ") + e.what();
        }
    };
    TZipArchive zip;
    Load(zip, bytes);
    for (const char* name : {"big", "stored", "empty", "crc", "corrupt", "liar", "short"}) {
        const std::string whole =
            ErrorOf(zip, name) == "(no error)" ? zip.GetDataByName(name) : "error: " + ErrorOf(zip, name);
        EXPECT_EQ(readInPieces(zip, name), whole) << name;
    }

    TZipArchive bounded;
    bounded.MaxMemberSize = 1000;
    Load(bounded, bytes);
    EXPECT_EQ(ErrorOf(bounded, "big"), "Member too large: \"big\".");
    // MaxMemberSize stops a whole read of big, while the same member read in pieces comes out
    // whole.
    EXPECT_EQ(readInPieces(bounded, "big"), big);
}
