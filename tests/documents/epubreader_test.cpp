#include <gtest/gtest.h>

#include "documents/readers/epubpath.h"
#include "documents/readers/epubreader.h"
#include "tests/documents/readertest.h"

using lorvane::documents::TLVWEPub;
using lorvane::readertest::Read;
using Lines = std::vector<std::string>;

namespace {

std::string Xhtml(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE html>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>T</title><style>p {}</style></head>"
           "<body>" +
           body + "</body></html>";
}

std::string Epub(const lorvane::testsupport::TempDir& dir, const std::vector<lorvane::testzip::Member>& parts) {
    std::vector<lorvane::testzip::Member> members = {
        {.name = "mimetype", .content = "application/epub+zip", .method = 0}};
    members.insert(members.end(), parts.begin(), parts.end());
    return lorvane::readertest::WriteZip(dir, "t.epub", members);
}

const char* kContainer =
    "<?xml version=\"1.0\"?><container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>\n"
    "  <rootfile full-path=\"OEBPS/a.opf\" media-type=\"application/oebps-package+xml\"/>\n"
    "  <rootfile full-path=\"Other/b.opf\" media-type=\"application/oebps-package+xml\"/>\n"
    "  <rootfile full-path=\"./OEBPS/a.opf\" media-type=\"application/oebps-package+xml\"/>\n"
    "</rootfiles></container>";

}  // namespace

TEST(EpubReader, RealPublicationFromLibreOffice) {
    // The export writes the tab and the second space as no-break spaces,
    // which are text, not white space to collapse.
    std::string nbsp15;
    for (int i = 0; i < 15; ++i) nbsp15 += "\u00a0";
    const std::string kTabAndSpaces = "Left" + nbsp15 + " Right and two \u00a0spaces.";
    TLVWEPub reader;
    EXPECT_EQ(Read(reader, lorvane::readertest::DataFile("sample.epub")),
              (Lines{"", "Chapter Crème Brûlée", "Chapter Crème Brûlée", "First paragraph about the Café in Zürich.",
                     "A bold word and more text after it.", kTabAndSpaces, "Line one line two with a link here.",
                     "Noted sentence1 ends here.", "Cell Ærø", "Cell two", "List item résumé",
                     "Quote: \"quoted\" & <angle> done", "1Footnote naïve text.", ""}));
    EXPECT_EQ(reader.SummaryInformation.Title, "Sample Caf\xE9");
    EXPECT_EQ(reader.SummaryInformation.Author,
              "Ana N\xFA\xF1"
              "ez");
    EXPECT_EQ(reader.Lines.GetText().substr(0, 2), u"\r\n");
}

TEST(EpubReader, PackagesManifestAndLineRules) {
    lorvane::testsupport::TempDir dir;
    const std::string path = Epub(
        dir,
        {{.name = "META-INF/container.xml", .content = kContainer},
         {.name = "OEBPS/a.opf",
          .content =
              "<package><metadata><dc:title>Ti</dc:title><dc:title>tle</dc:title><dc:creator>Ann</dc:creator>"
              "<dc:creator>Bob</dc:creator><meta name=\"calibre:timestamp\" content=\"2012-03-04T05:06:07+00:00\"/>"
              "</metadata><manifest>"
              "<item id=\"b\" href=\"text/ch%20b.xhtml#start\" media-type=\"application/xhtml+xml\"/>"
              "<item id=\"css\" href=\"s.css\" media-type=\"text/css\"/>"
              "<item id=\"a\" href=\"./x/../../OEBPS/text/a.xhtml\" media-type=\"application/xhtml+xml\"/>"
              "<item id=\"gone\" href=\"missing.xhtml\" media-type=\"application/xhtml+xml\"/>"
              "<item id=\"again\" href=\"text/a.xhtml\" media-type=\"application/xhtml+xml\"/>"
              "</manifest><spine><itemref idref=\"a\"/><itemref idref=\"b\"/></spine></package>"},
         {.name = "OEBPS/text/ch b.xhtml", .content = Xhtml("<p>B text</p>")},
         {.name = "OEBPS/text/a.xhtml",
          .content = Xhtml("<p>One <em>emph</em> tail</p><p><em>all inside</em></p><p>\n  spaced\t\n out  </p>"
                           "<p>a<br/>b &eacute; &amp;amp;</p><script>var no;</script><div>loose <b>div</b></div>"
                           "<ul><li>item <p>para in li</p></li></ul><h2>Heading</h2>"
                           "<table><tr><td>c1</td><th>c2</th></tr></table><section><p>s</p></section>"
                           "<empty-line/><p></p><P>upper</P> trailing")},
         {.name = "Other/b.opf",
          .content = "<package><manifest><item href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/></manifest>"
                     "</package>"},
         {.name = "Other/c.xhtml", .content = Xhtml("<p>C</p>")}});
    TLVWEPub reader;
    EXPECT_EQ(Read(reader, path),
              (Lines{"", "B text", "One emph tail", "all inside", "spaced out", "a b é &amp;", "loose div", "item",
                     "para in li", "Heading", "c1", "c2", "s", "", "\r\n", "", "upper trailing", "C", ""}));
    EXPECT_EQ(reader.SummaryInformation.Title, "Title");
    EXPECT_EQ(reader.SummaryInformation.Author, "AnnBob");
    EXPECT_DOUBLE_EQ(reader.SummaryInformation.Created, 40972.0 + 18367.0 / 86400.0);

    // A reload replaces lines and properties.
    EXPECT_EQ(Read(reader, Epub(dir, {})), (Lines{"", ""}));
    EXPECT_EQ(reader.SummaryInformation.Title, "");
}

// Package elements are known by their namespace, whatever prefix names it.
TEST(EpubReader, PackageElementsByNamespace) {
    const std::string opf = "http://www.idpf.org/2007/opf";
    const std::string dc = "http://purl.org/dc/elements/1.1/";
    struct Case {
        const char* what;
        std::string package;
        Lines lines;
        std::string author;
        std::string container =
            "<container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\"><rootfiles>"
            "<rootfile full-path=\"p.opf\"/></rootfiles></container>";
    } cases[] = {
        {"prefixed; an element of another vocabulary named item is no chapter",
         "<opf:package xmlns:opf=\"" + opf + "\" xmlns:dc=\"" + dc +
             "\"><opf:metadata><dc:creator>Ann</dc:creator>"
             "<x:creator xmlns:x=\"urn:x\">not</x:creator></opf:metadata><opf:manifest>"
             "<x:item xmlns:x=\"urn:x\" href=\"d.xhtml\" media-type=\"application/xhtml+xml\"/>"
             "<opf:item href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/></opf:manifest></opf:package>",
         {"", "C", ""},
         "Ann"},
        {"default namespace, Dublin Core under another prefix",
         "<package xmlns=\"" + opf + "\"><metadata xmlns:d=\"" + dc +
             "\"><d:creator>Bo</d:creator></metadata>"
             "<manifest><item href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/></manifest></package>",
         {"", "C", ""},
         "Bo"},
        {"a declaration holds only inside its element",
         "<package xmlns=\"" + opf +
             "\"><manifest>"
             "<item xmlns=\"urn:x\" href=\"d.xhtml\" media-type=\"application/xhtml+xml\"/>"
             "<item href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/></manifest></package>",
         {"", "C", ""},
         ""},
        // A part without any element of the expected namespace is read by
        // local name.
        {"an OEBPS 1 package",
         "<package xmlns=\"http://openebook.org/namespaces/oeb-package/1.0/\"><manifest>"
         "<item href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/></manifest></package>",
         {"", "C", ""},
         ""},
        {"the package namespace with a trailing slash, prefixed",
         "<o:package xmlns:o=\"" + opf +
             "/\"><o:manifest>"
             "<o:item href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/></o:manifest></o:package>",
         {"", "C", ""},
         ""},
        {"a container in another namespace",
         "<package xmlns=\"" + opf +
             "\"><manifest><item href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/>"
             "</manifest></package>",
         {"", "C", ""},
         "",
         "<container xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container/\"><rootfiles>"
         "<rootfile full-path=\"p.opf\"/></rootfiles></container>"},
    };
    for (const Case& c : cases) {
        lorvane::testsupport::TempDir dir;
        const std::string path = Epub(dir, {{.name = "META-INF/container.xml", .content = c.container},
                                            {.name = "p.opf", .content = c.package},
                                            {.name = "c.xhtml", .content = Xhtml("<p>C</p>")},
                                            {.name = "d.xhtml", .content = Xhtml("<p>D</p>")}});
        TLVWEPub reader;
        EXPECT_EQ(Read(reader, path), c.lines) << c.what;
        EXPECT_EQ(reader.SummaryInformation.Author, c.author) << c.what;
    }
}

TEST(EpubReader, DamagedChapterEndsTheLoad) {
    lorvane::testsupport::TempDir dir;
    const std::string path =
        Epub(dir, {{.name = "META-INF/container.xml",
                    .content = "<container><rootfiles><rootfile full-path=\"p.opf\"/></rootfiles></container>"},
                   {.name = "p.opf",
                    .content = "<package><manifest><item href=\"c.xhtml\" media-type=\"application/xhtml+xml\"/>"
                               "</manifest></package>"},
                   {.name = "c.xhtml", .content = Xhtml("<p>x</p>"), .crc = 3}});
    TLVWEPub reader;
    EXPECT_EQ(Read(reader, path), Lines{"error: CRC Error in \"c.xhtml\"."});
    EXPECT_EQ(lorvane::readertest::Utf8Lines(reader.Lines), Lines{""});  // what was added before stays
}

TEST(EpubReader, HrefResolution) {
    struct Case {
        const char* folder;
        const char* href;
        const char* member;
    } cases[] = {
        {"OEBPS/", "text/a.xhtml", "OEBPS/text/a.xhtml"},
        {"OEBPS/", "../a.xhtml", "a.xhtml"},
        {"OEBPS/", "../../../a.xhtml", "a.xhtml"},
        {"OEBPS/", "./b/./c%20d%C3%A9.xhtml#f", "OEBPS/b/c dé.xhtml"},
        {"", "a.xhtml?x=1", "a.xhtml"},
        {"OEBPS/", "/root.xhtml", "root.xhtml"},
        {"OEBPS/", "http://example.org/x.xhtml", ""},
        {"OEBPS/", "#only", ""},
        {"OEBPS/", "bad%zzescape%", "OEBPS/bad%zzescape%"},
    };
    for (const auto& c : cases) EXPECT_EQ(lorvane::documents::ResolveEpubHref(c.folder, c.href), c.member) << c.href;
}

TEST(EpubReader, SharedFixtures) {
    REQUIRE_SHARED_FIXTURE(tika, "epub/tika_testEPUB.epub");
    TLVWEPub reader;
    const Lines lines = Read(reader, tika);
    const Lines chapter1 = {"Chapter 1",
                            "This is the text for chapter One",
                            "It also contains a list",
                            "First item",
                            "Second item",
                            "Plus a simple div,",
                            "and a span"};
    EXPECT_NE(std::search(lines.begin(), lines.end(), chapter1.begin(), chapter1.end()), lines.end());
    EXPECT_EQ(reader.SummaryInformation.Author, "Bart HanssensApache");

    for (const char* name : {"epub/pandoc_features.epub", "epub/pandoc_epub2_cover.epub"}) {
        const Lines book = Read(reader, lorvane::testsupport::SharedFixture(name));
        ASSERT_GT(book.size(), 2u) << name;
        EXPECT_EQ(book[0].rfind("error", 0), std::string::npos) << name;
    }
}
