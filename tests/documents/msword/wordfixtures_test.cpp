// Real Word files: the shared samples (Word 2 to 2003) and small files
// written by LibreOffice in several languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "documents/msword/msworddocument.h"
#include "tests/support/testsupport.h"

namespace {

using lorvane::documents::TMSWordDocument;

// Joins MSWORD_TEST_DATA and the name with nothing between them, so any path separator has to be
// part of that prefix.
std::string Sample(const std::string& name) { return std::string(MSWORD_TEST_DATA) + name; }

// Each case ties a shared sample to the version the reader reports, the piece count of its text
// and a fragment that must appear in that text.
TEST(WordFixtures, SharedSamples) {
    struct Case {
        const char* file;
        int version;
        uint32_t pieces;
        std::u16string contains;
    };
    const std::vector<Case> cases = {
        {"doc/poi_word2.doc", 2, 1, u"Mr. Frédéric Bonneau\tNORTEL NETWORKS (EUROPE)\t3GPPMEMBER (ETSI)"},
        {"doc/poi_Word6.doc", 6, 1, u"The quick brown fox jumps over the lazy dog\r\n"},
        {"doc/poi_Word6_sections2.doc", 7, 1, u"PROXY  FORMS\r\n\r\nSCOTLAND\r\n"},
        // Its language is English, so its Cyrillic bytes are read as
        // Windows-1252 characters, and reach the ANSI text unchanged.
        {"doc/poi_word95err.doc", 7, 1, u"\u00CA\u00EE\u00EC\u00EF\u00E0\u00ED\u00E8\u00FF"},
        // Fast-saved: 34 pieces in "0Table", which its FIB names although
        // a stale "1Table" is there too.
        {"doc/poi_rasp.doc", 8, 34, u"Распоряжение на выдачу информации из реестра"},
        {"doc/tika_testWORD.doc", 8, 1, u"This links to The Main Heading Bookmark and The Level 3 Bookmark."},
        {"doc/poi_SampleDoc.doc", 8, 1, u"I am a test document\r\nThis is page 1\r\n"},
        {"doc/poi_documentProperties.doc", 8, 1, u"This is document text\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // The macro itself declares `path` for the shared sample before the reader is pointed at
        // it.
        REQUIRE_SHARED_FIXTURE(path, c.file);
        TMSWordDocument doc;
        doc.SetFileName(path);
        doc.Execute();
        EXPECT_EQ(doc.DocVersion, c.version);
        EXPECT_EQ(doc.PieceCount(), c.pieces);
        // The reader gives three lines: a first and a last frame line around the body in entry 1,
        // which keeps its own CR LF pairs.
        ASSERT_EQ(doc.Lines.Count(), 3);
        // A search rather than equality, since a sample may hold more text than its fragment.
        EXPECT_NE(doc.Lines.Get(1).find(c.contains), std::u16string::npos);
    }
}

TEST(WordFixtures, SharedSampleProperties) {
    REQUIRE_SHARED_FIXTURE(path, "doc/poi_SampleDoc.doc");
    TMSWordDocument doc;
    doc.SetFileName(path);
    doc.Execute();
    EXPECT_EQ(doc.SummaryInformation.Title, "Test Document");
    EXPECT_EQ(doc.SummaryInformation.Author, "Nick Burch");
}

TEST(WordFixtures, EncryptedSample) {
    REQUIRE_SHARED_FIXTURE(path, "doc/poi_password_tika_binaryrc4.doc");
    TMSWordDocument doc;
    doc.SetFileName(path);
    // Execute has to throw for the protected sample. ADD_FAILURE records the miss and lets the
    // test end normally, and the message is matched word for word.
    try {
        doc.Execute();
        ADD_FAILURE() << "an encrypted document loaded";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Could not read the password protected file");
    }
}

TEST(WordFixtures, LibreOfficeFilesInSeveralLanguages) {
    struct Case {
        const char* file;
        std::u16string text;
    };
    const std::vector<Case> cases = {
        {"fields_en.doc",
         u"Before the table.\r\na1 b1\r\na2 b2\r\nSee the example site now.\r\nPage 1 of the text.\tTabbed.\r\n"
         u"Line one\r\nline two.\r\n"},
        {"cyrillic_ru.doc", u"Съешь же ещё этих мягких французских булок, да выпей чаю.\r\n"},
        {"central_cs.doc", u"Příliš žluťoučký kůň úpěl ďábelské ódy.\r\n"},
        {"greek_el.doc", u"Ξεσκεπάζω την ψυχοφθόρα βδελυγμία.\r\n"},
        {"japanese_ja.doc", u"日本語の文章です。\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        TMSWordDocument doc;
        doc.SetFileName(Sample(c.file));
        doc.Execute();
        // Equality here: in the fields sample each lone cell mark became a space and each row end
        // a CR LF, as in "a1 b1\r\n".
        ASSERT_EQ(doc.Lines.Count(), 3);
        EXPECT_EQ(doc.Lines.Get(1), c.text);
    }
}

// What the viewer gets: the lines as one Windows-1252 text, characters
// outside it as '?'.
TEST(WordFixtures, AnsiTextForTheViewer) {
    TMSWordDocument doc;
    doc.SetFileName(Sample("central_cs.doc"));
    doc.Execute();
    // The leading CR LF is the empty first line, and the three at the end close the body, its line
    // and the last line. ř, ť, č, ů, ň, ě and ď have no Windows-1252 code and become '?', while í,
    // š, ž, ý, ú, á, é and ó keep single bytes.
    EXPECT_EQ(doc.Lines.GetAnsiText(),
              "\r\nP?\xEDli\x9A \x9Elu?ou?k\xFD k?? \xFAp?l ?\xE1"
              "belsk\xE9 \xF3"
              "dy.\r\n\r\n\r\n");
}

}  // namespace
