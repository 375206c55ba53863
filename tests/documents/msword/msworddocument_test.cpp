// The .doc reader on small documents built here, one fault or feature each.
#include "documents/msword/msworddocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "documents/base/documenterror.h"
#include "platform/storage/storageerror.h"
#include "tests/documents/msword/wordbuilder.h"
#include "tests/support/testsupport.h"

namespace {

using lorvane::documents::EDocumentError;
using lorvane::documents::TMSWordDocument;
using lorvane::wordtest::Clx;
using lorvane::wordtest::kCompressed;
using lorvane::wordtest::Utf16;

// The Word stream used by most tests. At fcMin (0x400) the fallback text
// "Hi\r" in UTF-16; elsewhere three pieces that the piece table strings
// together as "Hello Wörld\r".
lorvane::wordtest::Fib BaseFib() {
    // fcMin..fcMac spans six bytes, the three UTF-16 characters of "Hi\r" placed at 0x400, which
    // is the fallback text when no piece table is used. ccpText 12 equals the last CP in kCps.
    lorvane::wordtest::Fib f;
    f.fcMin = 0x400;
    f.fcMac = 0x406;
    f.ccpText = 12;
    return f;
}
std::vector<lorvane::wordtest::Placed> BaseBody() {
    return {{0x400, Utf16(u"Hi\r")}, {0x410, "Hello "}, {0x420, Utf16(u"Wörld")}, {0x430, "\r"}};
}
// Four CPs bound three pieces: 0–6 "Hello ", 6–11 "Wörld", 11–12 "\r".
const std::vector<uint32_t> kCps = {0, 6, 11, 12};
// A compressed piece stores twice its byte offset with kCompressed set, so (0x410 * 2) |
// kCompressed points at the 8-bit "Hello " at 0x410; the plain 0x420 points straight at the UTF-16
// "Wörld".
const std::vector<uint32_t> kFcs = {(0x410 * 2) | kCompressed, 0x420, (0x430 * 2) | kCompressed};

std::string MakeWordStream(lorvane::wordtest::Fib fib, const std::string& clx,
                           std::vector<lorvane::wordtest::Placed> body = BaseBody()) {
    // fcClx stays 0, so the CLX starts at the beginning of the table stream; only its length is
    // filled in here.
    fib.lcbClx = static_cast<uint32_t>(clx.size());
    return lorvane::wordtest::WordStream(fib, body);
}

// Loads a file; returns the document text (the middle one of the three
// lines) and checks the lines' shape.
std::u16string TextOf(TMSWordDocument& doc, const std::string& path) {
    // Every successful load is expected to give three lines, an empty one on each side of the
    // text.
    doc.SetFileName(path);
    doc.Execute();
    EXPECT_EQ(doc.Lines.Count(), 3);
    EXPECT_EQ(doc.Lines.Get(0), u"");
    EXPECT_EQ(doc.Lines.Get(2), u"");
    return doc.Lines.Get(1);
}

// Returns the message of any std::exception, or "" when nothing throws, so a comparison with an
// expected message also fails when no error is raised.
std::string ErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "";
}

TEST(MSWordDocument, PieceTableAndItsFallbacks) {
    // The reader's text ends in "\r\n" where the stream holds only "\r", as every expectation in
    // this file shows.
    const std::u16string pieces = u"Hello Wörld\r\n";
    const std::u16string single = u"Hi\r\n";
    // 502 CPs 0..501 with 501 descriptors make 501 one-character pieces. The expected fallback
    // shows that a table this large is not used.
    std::vector<uint32_t> many(502), manyFcs(501, (0x410 * 2) | kCompressed);
    for (uint32_t i = 0; i < many.size(); ++i) many[i] = i;
    const std::string good = Clx(kCps, kFcs);
    struct Case {
        const char* what;
        uint16_t flags;
        std::vector<lorvane::cfbtest::Node> tables;
        std::u16string text;
    };
    // Each case names the table streams present and the FIB flags. Where the piece table is not
    // used, the expected text is the fcMin..fcMac fallback "Hi\r\n".
    const std::vector<Case> cases = {
        {"pieces from 1Table", lorvane::wordtest::kWhichTable, {lorvane::cfbtest::StreamNode(u"1Table", good)}, pieces},
        {"Prc entries before the piece table",
         lorvane::wordtest::kWhichTable,
         {lorvane::cfbtest::StreamNode(u"1Table", Clx(kCps, kFcs, {"\x01\x02\x03", "", std::string(300, 'p')}))},
         pieces},
        {"flag clear takes 0Table although 1Table is there",
         0,
         {lorvane::cfbtest::StreamNode(u"0Table", good),
          lorvane::cfbtest::StreamNode(u"1Table", Clx({0, 2}, {kFcs[0]}))},
         pieces},
        {"flag clear and no 0Table", 0, {lorvane::cfbtest::StreamNode(u"1Table", good)}, single},
        {"no table stream", lorvane::wordtest::kWhichTable, {}, single},
        {"501 pieces are dropped",
         lorvane::wordtest::kWhichTable,
         {lorvane::cfbtest::StreamNode(u"1Table", Clx(many, manyFcs))},
         single},
        {"piece table runs past the table stream",
         lorvane::wordtest::kWhichTable,
         {lorvane::cfbtest::StreamNode(u"1Table", good.substr(0, good.size() - 3))},
         single},
        {"Prc runs past the table stream",
         lorvane::wordtest::kWhichTable,
         {lorvane::cfbtest::StreamNode(u"1Table", std::string("\x01\xFF\x7F"
                                                              "abc",
                                                              6))},
         single},
        {"no Pcdt mark",
         lorvane::wordtest::kWhichTable,
         {lorvane::cfbtest::StreamNode(u"1Table", "\x07" + good)},
         single},
        {"Pcdt size below 4",
         lorvane::wordtest::kWhichTable,
         {lorvane::cfbtest::StreamNode(u"1Table", std::string("\x02\x03\0\0\0", 5) + good)},
         single},
    };
    // All cases write to the same path; each iteration replaces the file before loading it.
    lorvane::testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lorvane::wordtest::Fib fib = BaseFib();
        fib.flags = c.flags;
        std::vector<lorvane::cfbtest::Node> streams = c.tables;
        // lcbClx always comes from `good`, whatever the table stream actually holds, so a
        // shortened or prefixed table no longer matches the length in the FIB.
        streams.push_back(lorvane::cfbtest::StreamNode(u"WordDocument", MakeWordStream(fib, good)));
        const std::string path = dir / "t.doc";
        lorvane::wordtest::WriteDoc(path, streams);
        TMSWordDocument doc;
        EXPECT_EQ(TextOf(doc, path), c.text);
        // wIdent 0xA5EC with nFib 193 gives version 8, as VersionTable also pins.
        EXPECT_EQ(doc.DocVersion, 8);
    }
}

// Each bad bound ends with the same message and with the lines emptied, unlike a missing or
// non-Word file, which keeps them.
TEST(MSWordDocument, PieceBoundsOutOfRange) {
    struct Case {
        const char* what;
        std::vector<uint32_t> cps;
        std::vector<uint32_t> fcs;
    };
    // The Word stream is 0x800 bytes. For example, "piece's characters run past" asks for 0x700
    // two-byte characters from 0x200, that is 0xE00 bytes ending at 0x1000. "More characters than
    // bytes" totals 0xFE0 characters, more than the stream's 0x800 bytes could hold.
    const std::vector<Case> cases = {
        {"a CP below the one before", {0, 6, 3}, {kFcs[0], kFcs[1]}},
        {"piece starts past the stream", {0, 6}, {0x7FFFFF00}},
        {"compressed piece starts past the stream", {0, 6}, {(0x1000 * 2) | kCompressed}},
        {"piece runs past the stream", {0, 0x7FFFFFF0}, {kFcs[0]}},
        {"piece's characters run past the stream", {0, 0x700}, {0x200}},
        {"pieces hold more characters than the stream has bytes", {0, 0x7F0, 0xFE0}, {0x10, 0x10}},
    };
    lorvane::testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string clx = Clx(c.cps, c.fcs);
        const std::string path = dir / "bad.doc";
        lorvane::wordtest::WriteDoc(path,
                                    {lorvane::cfbtest::StreamNode(u"1Table", clx),
                                     lorvane::cfbtest::StreamNode(u"WordDocument", MakeWordStream(BaseFib(), clx))});
        TMSWordDocument doc;
        // A line put in beforehand, to show that this failure clears the lines.
        doc.Lines.Add(u"old");
        doc.SetFileName(path);
        EXPECT_EQ(ErrorOf([&] { doc.Execute(); }), "Piece Bounds out of range");
        EXPECT_EQ(doc.Lines.Count(), 0);  // the earlier pieces are lost, nothing is added
    }
}

// A two-byte piece that ends past the stream reads zeros there, which the
// text mapping drops. A lone piece also stops once it has passed fcMac.
TEST(MSWordDocument, SinglePieceReadingLimits) {
    struct Case {
        const char* what;
        uint32_t fcMac;
        std::u16string text;
    };
    const std::vector<Case> cases = {
        {"runs past the stream", 0x800, u"ok"},
        {"passes fcMac after one character", 0x7FC, u"o"},
        {"starts after fcMac", 0x7F0, u""},
    };
    // One uncompressed piece of four characters at 0x7FC. The stream ends at 0x800, so only "ok"
    // (four bytes) is really there, and the other two characters fall past the end.
    const std::string clx = Clx({0, 4}, {0x7FC});
    lorvane::testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lorvane::wordtest::Fib fib = BaseFib();
        // With fcMac 0x7FC the piece starts exactly at fcMac: one character is read, then the
        // position has passed fcMac. With 0x7F0 it starts already past it and nothing is read, yet
        // the three lines are still produced.
        fib.fcMac = c.fcMac;
        const std::string path = dir / "edge.doc";
        lorvane::wordtest::WriteDoc(
            path, {lorvane::cfbtest::StreamNode(u"1Table", clx),
                   lorvane::cfbtest::StreamNode(u"WordDocument", MakeWordStream(fib, clx, {{0x7FC, Utf16(u"ok")}}))});
        TMSWordDocument doc;
        EXPECT_EQ(TextOf(doc, path), c.text);
    }
}

TEST(MSWordDocument, LanguageChoosesTheCodePage) {
    struct Case {
        uint16_t lid, lidFE, flags;
        std::string bytes;
        std::u16string text;
    };
    const std::vector<Case> cases = {
        {0x0419, 0, lorvane::wordtest::kWhichTable, "\xCF\xF0\xE8\xE2\xE5\xF2", u"Привет"},
        {0x0408, 0, lorvane::wordtest::kWhichTable, "\xE1\xE2\xE3", u"αβγ"},
        {0x0409, 0x0411, lorvane::wordtest::kWhichTable | lorvane::wordtest::kFarEast, "\x93\xFA\x96\x7B", u"日本"},
        {0x0411, 0x0409, lorvane::wordtest::kWhichTable, "\x93\xFA\x96\x7B", u"日本"},
        {0x0409, 0x0419, lorvane::wordtest::kWhichTable, "caf\xE9", u"café"},
    };
    lorvane::testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lid);
        // One compressed piece of as many characters as there are bytes, at byte 0x500, so each
        // byte goes through the chosen code page.
        const std::string clx = Clx({0, static_cast<uint32_t>(c.bytes.size())}, {(0x500 * 2) | kCompressed});
        lorvane::wordtest::Fib fib = BaseFib();
        fib.fcMac = 0x600;  // a lone piece is read only up to fcMac
        fib.lid = c.lid;
        fib.lidFE = c.lidFE;
        // The cases show the choice: with kFarEast set, lidFE decides (0x0409 with 0x0411 still
        // reads the Japanese bytes). Without it, lid decides, and a Far East lidFE such as 0x0419
        // is ignored.
        fib.flags = c.flags;
        const std::string path = dir / "lang.doc";
        lorvane::wordtest::WriteDoc(
            path, {lorvane::cfbtest::StreamNode(u"1Table", clx),
                   lorvane::cfbtest::StreamNode(u"WordDocument", MakeWordStream(fib, clx, {{0x500, c.bytes}}))});
        TMSWordDocument doc;
        EXPECT_EQ(TextOf(doc, path), c.text);
    }

    // A handler may put another language in.
    TMSWordDocument doc;
    // The handler receives the chosen language by reference; assigning to it replaces the language
    // read from the FIB.
    doc.OnGetDefaultLanguage = [](TMSWordDocument&, uint16_t& lang) { lang = 0x0419; };
    // lang.doc is the file left by the last loop case, the bytes "caf\xE9" with lid 0x0409. The
    // handler's language turns the 0xE9 into a Cyrillic letter.
    EXPECT_EQ(TextOf(doc, dir / "lang.doc"), u"cafй");  // the same bytes read as Cyrillic
    EXPECT_EQ(doc.GetCodePage(), 1251);
}

TEST(MSWordDocument, VersionTable) {
    struct Case {
        uint16_t wIdent, nFib;
        int version;
    };
    // Pinned pairs include nFib 103, which yields 0, and nFib values 193 and 257 with 0xA5EC,
    // which still yield 8.
    const Case cases[] = {{0x37FE, 193, 5}, {0xA5DB, 45, 2},  {0xA5EC, 100, 2}, {0xA5DC, 101, 6}, {0xA5EC, 102, 8},
                          {0xA5EC, 103, 0}, {0xA5DC, 104, 7}, {0xA5EC, 105, 8}, {0xA5EC, 193, 8}, {0xA5EC, 257, 8}};
    for (const Case& c : cases) EXPECT_EQ(lorvane::documents::WordVersionOf(c.wIdent, c.nFib), c.version) << c.nFib;
}

TEST(MSWordDocument, OlderLayoutsInAStorage) {
    lorvane::testsupport::TempDir dir;
    {
        // Word 6.0: no table stream, one piece read from fcMin through the
        // language's code page; the unfilled half of the buffer is zeros.
        lorvane::wordtest::Fib fib;
        // The Word6 layout puts ccpText and the CLX fields at different offsets than Word97; here
        // lcbClx stays 0 and there is no table stream.
        fib.layout = lorvane::wordtest::Layout::Word6;
        fib.wIdent = 0xA5DC;
        fib.nFib = 101;
        fib.lid = 0x0419;
        fib.flags = 0;
        fib.fcMin = 0x300;
        // Seven bytes from fcMin: the six Cyrillic bytes and "\r", decoded through the code page
        // of lid 0x0419.
        fib.fcMac = 0x307;
        fib.ccpText = 7;
        const std::string path = dir / "w6.doc";
        lorvane::wordtest::WriteDoc(
            path, {lorvane::cfbtest::StreamNode(
                      u"WordDocument", lorvane::wordtest::WordStream(fib, {{0x300, "\xCF\xF0\xE8\xE2\xE5\xF2\r"}}))});
        TMSWordDocument doc;
        EXPECT_EQ(TextOf(doc, path), u"Привет\r\n");
        EXPECT_EQ(doc.DocVersion, 6);
        // Even without a piece table the text counts as one piece.
        EXPECT_EQ(doc.PieceCount(), 1u);
    }
    {
        // nFib 103: the Word 97 FIB, text fcMin..fcMac as ANSI bytes.
        lorvane::wordtest::Fib fib;
        fib.nFib = 103;
        fib.fcMin = 0x400;
        // Nine bytes: "caf\xE9", two 0x07 bytes, "ab\r". The trailing "!!" lies past fcMac and is
        // not read. The expected text shows the two 0x07 bytes ending up as one line break.
        fib.fcMac = 0x409;
        const std::string path = dir / "v0.doc";
        lorvane::wordtest::WriteDoc(
            path, {lorvane::cfbtest::StreamNode(u"WordDocument", lorvane::wordtest::WordStream(fib, {{0x400,
                                                                                                      "caf\xE9\x07\x07"
                                                                                                      "ab\r!!"}}))});
        TMSWordDocument doc;
        EXPECT_EQ(TextOf(doc, path), u"café\r\nab\r\n");
        EXPECT_EQ(doc.DocVersion, 0);
    }
}

TEST(MSWordDocument, PlainWordFiles) {
    lorvane::testsupport::TempDir dir;
    lorvane::wordtest::Fib fib;
    // A Word2 FIB written straight to a plain file, not inside a compound file, with a stream of
    // only 0x200 bytes.
    fib.layout = lorvane::wordtest::Layout::Word2;
    fib.wIdent = 0xA5DB;
    fib.nFib = 45;
    fib.fcMin = 0x180;
    // Sixteen bytes: "Plain", 0x13, " PAGE ", 0x14, "7", 0x15, "\r". The expected "Plain7" keeps
    // the text between 0x14 and 0x15 and drops the part from 0x13 to 0x14.
    fib.fcMac = 0x190;
    const std::string word2 = lorvane::wordtest::WordStream(fib,
                                                            {{0x180,
                                                              "Plain\x13 PAGE \x14"
                                                              "7\x15\r"}},
                                                            0x200);
    const std::string path = dir.Write("w2.doc", word2);
    TMSWordDocument doc;
    EXPECT_EQ(TextOf(doc, path), u"Plain7\r\n");
    EXPECT_EQ(doc.DocVersion, 2);

    // fcMac past the end reads what is there.
    fib.fcMac = 0x10000;
    // The stream is exactly 0x186 bytes, ending right after "Plain\r", so an fcMac far past the
    // end is cut to what exists.
    const std::string longer = dir.Write("w2b.doc", lorvane::wordtest::WordStream(fib, {{0x180, "Plain\r"}}, 0x186));
    EXPECT_EQ(TextOf(doc, longer), u"Plain\r\n");

    const std::string other = dir.Write("x.doc", "PK\x03\x04 not a Word file");
    doc.SetFileName(other);
    EXPECT_EQ(ErrorOf([&] { doc.Execute(); }), "File " + other + " is not valid MS Word document");
    // Get(1) still returns the text from the previous successful load.
    EXPECT_EQ(doc.Lines.Get(1), u"Plain\r\n");  // a failed load leaves the lines

    const std::string missing = dir / "missing.doc";
    doc.SetFileName(missing);
    EXPECT_EQ(ErrorOf([&] { doc.Execute(); }), "File " + missing + " is not found.");
    // A one-byte file gets the same not-valid message as a file in another format.
    const std::string tiny = dir.Write("tiny.doc", "\xDB");
    doc.SetFileName(tiny);
    EXPECT_EQ(ErrorOf([&] { doc.Execute(); }), "File " + tiny + " is not valid MS Word document");
}

TEST(MSWordDocument, StoragesWithoutText) {
    lorvane::testsupport::TempDir dir;
    const std::string good = dir / "good.doc";
    lorvane::wordtest::WriteDoc(
        good, {lorvane::cfbtest::StreamNode(u"1Table", Clx(kCps, kFcs)),
               lorvane::cfbtest::StreamNode(u"WordDocument", MakeWordStream(BaseFib(), Clx(kCps, kFcs)))});
    const std::string none = dir / "none.doc";
    // A compound file without a WordDocument stream, and one whose WordDocument stream is empty,
    // both load without error and add no text.
    lorvane::wordtest::WriteDoc(none, {lorvane::cfbtest::StreamNode(u"Workbook", "x")});
    const std::string empty = dir / "empty.doc";
    lorvane::wordtest::WriteDoc(empty, {lorvane::cfbtest::StreamNode(u"WordDocument", "")});
    lorvane::wordtest::Fib locked = BaseFib();
    locked.flags |= lorvane::wordtest::kEncrypted;
    const std::string encrypted = dir / "locked.doc";
    // The encrypted flag is set and the CLX is empty. The load must fail with the password
    // message, yet IsEncrypted still reports the flag afterwards.
    lorvane::wordtest::WriteDoc(encrypted, {lorvane::cfbtest::StreamNode(u"WordDocument", MakeWordStream(locked, ""))});

    TMSWordDocument doc;
    EXPECT_EQ(TextOf(doc, good), u"Hello Wörld\r\n");
    for (const std::string& p : {none, empty}) {
        doc.SetFileName(p);
        EXPECT_NO_THROW(doc.Execute());
        EXPECT_EQ(doc.Lines.Get(1), u"Hello Wörld\r\n");  // no new text: the lines stay
    }
    doc.SetFileName(encrypted);
    EXPECT_EQ(ErrorOf([&] { doc.Execute(); }), "Could not read the password protected file");
    EXPECT_TRUE(doc.IsEncrypted());
    EXPECT_EQ(doc.Lines.Get(1), u"Hello Wörld\r\n");
}

TEST(MSWordDocument, PropertySets) {
    using lorvane::wordtest::Le32;
    using lorvane::wordtest::Lpstr;
    // Summary properties: 2 for the title, 4 for the author, plus a type-3 value and a type-11
    // value, which the reader must step over.
    const std::string summary = lorvane::wordtest::PropertySet({
        {2, 30, Lpstr("My title")},
        {4, 30, Lpstr("Ann Author")},
        {14, 3, Le32(12)},
        {19, 11, Le32(1)},  // a type that is passed over
    });
    const std::string docSummary = lorvane::wordtest::PropertySet({{15, 30, Lpstr("Acme")}, {5, 3, Le32(40)}});
    std::string damaged =
        lorvane::wordtest::PropertySet({{2, 30, Lpstr("T")}, {4, 30, Lpstr("A")}, {3, 30, Lpstr("S")}});
    // In the property set layout the section starts at 48: eight bytes of size and count, then
    // eight-byte (identifier, offset) pairs. So 48 + 8 + 8 + 4 is the offset field of the second
    // pair, the author's.
    damaged.replace(48 + 8 + 8 + 4, 4, Le32(0x7FFFFFF0));   // Author's value lies past the stream
    damaged.replace(48 + 8 + 16 + 4, 4, Le32(0xFFFFFFFC));  // Subject's wraps around in 32 bits
    std::string hugeCount = lorvane::wordtest::PropertySet({{2, 30, Lpstr("Counted")}});
    // 48 + 4 is the section's property count.
    hugeCount.replace(48 + 4, 4, Le32(0xFFFFFFFF));
    std::string longString = lorvane::wordtest::PropertySet({{2, 30, Lpstr("Long")}, {8, 30, Lpstr("Last")}});
    // With two pairs, 48 + 8 + 16 is where the first value begins: its 4-byte type, then at +4 the
    // string's byte count.
    longString.replace(48 + 8 + 16 + 4, 4, Le32(0xFFFFFFF0));  // Title's byte count

    struct Case {
        const char* what;
        std::string stream;
        std::string title, author;
    };
    // Expected results: a bad value costs only its own property ("T" survives beside a lost
    // author), while an impossible title length loses both.
    const std::vector<Case> cases = {
        {"good", summary, "My title", "Ann Author"},
        {"values outside the stream", damaged, "T", ""},
        {"count larger than the stream", hugeCount, "Counted", ""},
        {"string longer than the stream", longString, "", ""},
        {"section offset past the stream", std::string(44, '\0') + Le32(0x7FFFFFFF), "", ""},
        {"stream shorter than its header", "short", "", ""},
    };
    lorvane::testsupport::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir / "props.doc";
        lorvane::wordtest::WriteDoc(
            path, {lorvane::cfbtest::StreamNode(u"\x05SummaryInformation", c.stream),
                   lorvane::cfbtest::StreamNode(u"\x05"
                                                u"DocumentSummaryInformation",
                                                docSummary),
                   lorvane::cfbtest::StreamNode(u"1Table", Clx(kCps, kFcs)),
                   lorvane::cfbtest::StreamNode(u"WordDocument", MakeWordStream(BaseFib(), Clx(kCps, kFcs)))});
        TMSWordDocument doc;
        // A stale title shows that the properties are reset on each load, not kept when the set
        // cannot be read.
        doc.SummaryInformation.Title = "stale";
        EXPECT_EQ(TextOf(doc, path), u"Hello Wörld\r\n");
        EXPECT_EQ(doc.SummaryInformation.Title, c.title);
        EXPECT_EQ(doc.SummaryInformation.Author, c.author);
        // The document summary set is read on its own: its company and line count arrive in every
        // case, however damaged the other set is.
        EXPECT_EQ(doc.SummaryInformation.Company, "Acme");
        EXPECT_EQ(doc.SummaryInformation.LineCount, 40);
    }
}

// A property stream whose sectors loop costs the properties, not the load.
TEST(MSWordDocument, BrokenPropertyStreamDoesNotFailTheLoad) {
    const std::string clx = Clx(kCps, kFcs);
    lorvane::cfbtest::Image img = lorvane::cfbtest::WriteCompoundFile(
        {lorvane::cfbtest::StreamNode(u"\x05SummaryInformation",
                                      lorvane::wordtest::PropertySet({{2, 30, lorvane::wordtest::Lpstr("T")}})),
         lorvane::cfbtest::StreamNode(u"1Table", clx),
         lorvane::cfbtest::StreamNode(u"WordDocument", MakeWordStream(BaseFib(), clx))});
    // The stream's first mini sector is made to point to itself in the mini FAT, so its chain
    // never ends.
    const uint32_t start = img.StartOf(u"\x05SummaryInformation");
    img.Put32(img.MiniFatEntryOffset(start), start);
    lorvane::testsupport::TempDir dir;
    const std::string path = dir.Write("loop.doc", img.bytes);
    TMSWordDocument doc;
    EXPECT_EQ(TextOf(doc, path), u"Hello Wörld\r\n");
    // The loop costs the title, while the text above still loads in full.
    EXPECT_EQ(doc.SummaryInformation.Title, "");
}

// Random damage anywhere in a small document: the load ends normally or
// with the reader's or the storage's error, never worse (the sanitizers
// watch the rest).
TEST(MSWordDocument, RandomDamageNeverEscapes) {
    const std::string clx = Clx(kCps, kFcs, {"\x01\x02"});
    const lorvane::cfbtest::Image img = lorvane::cfbtest::WriteCompoundFile(
        {lorvane::cfbtest::StreamNode(u"\x05SummaryInformation",
                                      lorvane::wordtest::PropertySet({{2, 30, lorvane::wordtest::Lpstr("T")}})),
         lorvane::cfbtest::StreamNode(u"1Table", clx),
         lorvane::cfbtest::StreamNode(u"WordDocument", MakeWordStream(BaseFib(), clx))});
    lorvane::testsupport::TempDir dir;
    const std::string path = dir / "fuzz.doc";
    // A fixed seed makes the damage the same on every run.
    std::mt19937 rng(77);
    // One document object is reused across all rounds, so state left by a failed load is exercised
    // too.
    TMSWordDocument doc;
    for (int round = 0; round < 600; ++round) {
        std::string bytes = img.bytes;
        // Each round overwrites 1 to 6 random bytes of a fresh copy of the good image. Any
        // exception type other than the two caught below escapes and fails the test.
        for (int k = 0, n = 1 + static_cast<int>(rng() % 6); k < n; ++k) {
            bytes[rng() % bytes.size()] = static_cast<char>(rng());
        }
        lorvane::testsupport::WriteFile(path, bytes);
        doc.SetFileName(path);
        try {
            doc.Execute();
        } catch (const EDocumentError&) {
        } catch (const lorvane::platform::storage::StorageError&) {
        }
    }
}

}  // namespace
