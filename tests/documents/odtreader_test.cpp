/*
 * Exercises the OpenDocument text reader through Read, which yields a file's lines as UTF-8 or a
 * single "error: " line. Odt wraps body markup in a small package: a stored mimetype member and a
 * content.xml whose automatic styles also hold a paragraph. Every case therefore also shows that
 * only text under office:body is read. Each result is framed by an empty first and last line.
 */
#include <gtest/gtest.h>

#include "documents/readers/odtreader.h"
#include "tests/documents/readertest.h"

using lorvane::documents::TOpenOfficeTextDocument;
using lorvane::readertest::Read;
using Lines = std::vector<std::string>;

namespace {

std::string Odt(const lorvane::testsupport::TempDir& dir, const std::string& text) {
    const std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content xmlns:office=\"o\" xmlns:text=\"t\">"
        "<office:automatic-styles><style:style><text:p>not body text</text:p></style:style>"
        "</office:automatic-styles><office:body><office:text>" +
        text + "</office:text></office:body></office:document-content>";
    // `.method = 0` stores the mimetype member uncompressed.
    return lorvane::readertest::WriteZip(
        dir, "t.odt",
        {{.name = "mimetype", .content = "application/vnd.oasis.opendocument.text", .method = 0},
         {.name = "content.xml", .content = content}});
}

}  // namespace

// Headings, paragraphs, table cells, the footnote and the list item of the sample each come out as
// a line, with empty lines after cells. The ANSI check shows that è, û and é keep single
// Windows-1252 bytes.
TEST(OdtReader, RealDocumentFromLibreOffice) {
    TOpenOfficeTextDocument reader;
    EXPECT_EQ(Read(reader, lorvane::readertest::DataFile("sample.odt")),
              (Lines{"", "Chapter Crème Brûlée", "First paragraph about the Café in Zürich.",
                     "A bold word and more text after it.", "Left\tRight and two  spaces.",
                     "Line one line two with a link here.", "Noted sentence ends here.", "Footnote naïve text.",
                     "Cell Ærø", "", "Cell two", "", "", "List item résumé", "Quote: \"quoted\" & <angle> done", ""}));
    EXPECT_NE(reader.Lines.GetAnsiText().find("Cr\xE8me Br\xFBl\xE9"
                                              "e"),
              std::string::npos);
}

// Traced: text:s with c="3" gives three spaces and text:tab a tab. The two-cell table gives A and
// B, each followed by an empty line, plus one more empty line before the closing frame line.
// Images, text boxes and annotations put their lines after the paragraph that holds them.
TEST(OdtReader, ParagraphLineRules) {
    struct Case {
        const char* what;
        std::string text;
        Lines lines;
    } cases[] = {
        {"two paragraphs", "<text:p>one</text:p><text:p>two</text:p>", {"", "one", "two", ""}},
        {"empty paragraphs stay", "<text:p/><text:p></text:p>", {"", "", "", ""}},
        {"a paragraph that is only a span", "<text:p><text:span>só</text:span></text:p>", {"", "só", ""}},
        {"text after spans and links stays in place",
         "<text:h>Head <text:span>bold</text:span> tail</text:h><text:p>a<text:a>link</text:a>b<text:s/>c"
         "<text:s text:c=\"3\"/>d<text:tab/>e</text:p>",
         {"", "Head bold tail", "alinkb c   d\te", ""}},
        {"a table row of two cells",
         "<table:table><table:table-row><table:table-cell><text:p>A</text:p></table:table-cell>"
         "<table:table-cell><text:p>B</text:p></table:table-cell></table:table-row></table:table>",
         {"", "A", "", "B", "", "", ""}},
        {"an image gives its link after its paragraph",
         "<text:p>Pic<draw:frame><draw:image xlink:href=\"Pictures/1.png\"/></draw:frame> end</text:p>",
         {"", "Pic end", "Pictures/1.png", ""}},
        {"an annotation's author and date are not text; its paragraphs are lines of their own",
         "<text:p>Body<office:annotation><dc:creator>Ann</dc:creator><dc:date>2020</dc:date>"
         "<text:p>note text</text:p></office:annotation> more</text:p>",
         {"", "Body more", "note text", ""}},
        {"inline text of other vocabularies stays in its paragraph; drawing and metadata text does not",
         "<text:p>Name: <loext:content-control loext:showing-place-holder=\"false\">Ann</loext:content-control>"
         " <field:fieldmark>set</field:fieldmark><svg:desc>shape</svg:desc>.<office:annotation>"
         "<meta:date-string>today</meta:date-string><text:p>note</text:p></office:annotation></text:p>",
         {"", "Name: Ann set.", "note", ""}},
        {"a text box inside a paragraph",
         "<text:p>Out<draw:frame><draw:text-box><text:p>In</text:p><text:p>In 2</text:p></draw:text-box>"
         "</draw:frame>side</text:p>",
         {"", "Outside", "In", "In 2", ""}},
        {"a hostile space count is bounded",
         "<text:p>a<text:s text:c=\"99999999999\"/>b</text:p>",
         {"", "a" + std::string(lorvane::documents::kMaxSpaceRun, ' ') + "b", ""}},
    };
    for (const auto& c : cases) {
        lorvane::testsupport::TempDir dir;
        TOpenOfficeTextDocument reader;
        // A new folder and a new reader for each case, so no archive or line list carries over.
        EXPECT_EQ(Read(reader, Odt(dir, c.text)), c.lines) << c.what;
    }
}

// Neither a file that is no ZIP nor an archive whose content has no body is an error; both give
// just the frame lines. Only a missing file reports an error, and its message names the path.
TEST(OdtReader, ContainersWithoutBodyGiveTheFrameLines) {
    lorvane::testsupport::TempDir dir;
    TOpenOfficeTextDocument reader;
    // One reader serves all three reads, so Execute has to reset Lines; otherwise the second
    // compare would see four lines.
    EXPECT_EQ(Read(reader, dir.Write("plain.odt", "not a container")), (Lines{"", ""}));
    EXPECT_EQ(Read(reader, lorvane::readertest::WriteZip(
                               dir, "nobody.odt", {{.name = "content.xml", .content = "<office:document-content/>"}})),
              (Lines{"", ""}));
    EXPECT_EQ(Read(reader, dir / "missing.odt"), Lines{"error: File " + (dir / "missing.odt") + " is not found."});
}

TEST(OdtReader, SharedFixtures) {
    REQUIRE_SHARED_FIXTURE(encrypted, "odt/tika_testODTEncrypted.odt");
    TOpenOfficeTextDocument reader;
    // Its content part is stored encrypted: no body is found, so the
    // document has no text.
    EXPECT_EQ(Read(reader, encrypted), (Lines{"", ""}));

    // These fixtures are only checked for text beyond the frame lines, and the newer one also for
    // keeping both frame lines.
    const Lines footer = Read(reader, lorvane::testsupport::SharedFixture("odt/tika_testFooter.odt"));
    EXPECT_GT(footer.size(), 2u);
    const Lines modern = Read(reader, lorvane::testsupport::SharedFixture("odt/tika_LibreOfficeWriter_odt_1.3.odt"));
    EXPECT_GT(modern.size(), 2u);
    EXPECT_EQ(modern.front(), "");
    EXPECT_EQ(modern.back(), "");
}
