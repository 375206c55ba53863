#include <gtest/gtest.h>

#include "documents/readers/docxreader.h"
#include "tests/documents/readertest.h"

using lorvane::documents::TMSWordXDocument;
using lorvane::readertest::Read;
using Lines = std::vector<std::string>;

namespace {

const char* kDocumentOpen =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:m=\"http://schemas.openxmlformats.org/officeDocument/2006/math\" "
    "xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\"><w:body>";
const char* kDocumentClose = "</w:body></w:document>";

std::string Docx(const lorvane::testsupport::TempDir& dir, const std::string& body,
                 std::vector<lorvane::testzip::Member> more = {}) {
    more.insert(more.begin(), {.name = "word/document.xml", .content = kDocumentOpen + body + kDocumentClose});
    return lorvane::readertest::WriteZip(dir, "t.docx", more);
}

}  // namespace

TEST(DocxReader, RealDocumentFromLibreOffice) {
    TMSWordXDocument reader;
    EXPECT_EQ(Read(reader, lorvane::readertest::DataFile("sample.docx")),
              (Lines{"Chapter Crème Brûlée", "First paragraph about the Café in Zürich.",
                     "A bold word and more text after it.", "Left\tRight and two  spaces.",
                     "Line one line two with a link here.", "Noted sentence ends here.", "Cell Ærø", "Cell two",
                     "List item résumé", "Quote: \"quoted\" & <angle> done"}));
    EXPECT_NE(reader.Lines.GetAnsiText().find("Caf\xE9 in Z\xFCrich."), std::string::npos);
    const auto footnotes = lorvane::readertest::Utf8Lines(reader.Footnotes);
    EXPECT_NE(std::find(footnotes.begin(), footnotes.end(), "\tFootnote naïve text."), footnotes.end());
}

TEST(DocxReader, ParagraphLineRules) {
    struct Case {
        const char* what;
        std::string body;
        Lines lines;
    } cases[] = {
        {"runs, a tab, an empty paragraph",
         "<w:p><w:r><w:t>a</w:t></w:r><w:r><w:tab/></w:r><w:r><w:t>b</w:t></w:r></w:p><w:p/>"
         "<w:p><w:r><w:t>c</w:t></w:r></w:p>",
         {"a\tb", "c"}},
        {"tab stops give nothing",
         "<w:p><w:pPr><w:tabs><w:tab w:val=\"left\" w:pos=\"1\"/></w:tabs></w:pPr><w:r><w:t>x</w:t></w:r></w:p>",
         {"x"}},
        {"table cells",
         "<w:tbl><w:tr><w:tc><w:p><w:r><w:t>one</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>two</w:t></w:r>"
         "</w:p></w:tc></w:tr></w:tbl>",
         {"one", "two"}},
        {"a text box keeps the outer line whole; the fallback is not read twice",
         "<w:p><w:r><w:t>before </w:t></w:r><w:r><mc:AlternateContent><mc:Choice><w:drawing><w:txbxContent>"
         "<w:p><w:r><w:t>inner</w:t></w:r></w:p></w:txbxContent></w:drawing></mc:Choice><mc:Fallback><w:pict>"
         "<w:txbxContent><w:p><w:r><w:t>inner</w:t></w:r></w:p></w:txbxContent></w:pict></mc:Fallback>"
         "</mc:AlternateContent></w:r><w:r><w:t>after</w:t></w:r></w:p>",
         {"before after", "inner"}},
        {"field codes and deleted text give nothing; equations do",
         "<w:p><w:r><w:instrText>PAGE</w:instrText></w:r><w:del><w:r><w:delText>gone</w:delText></w:r></w:del>"
         "<w:r><w:t>kept </w:t></w:r><m:oMath><m:r><m:t>x=1</m:t></m:r></m:oMath></w:p>",
         {"kept x=1"}},
        {"quotes, a leading '>' and entities are kept as written, decoded once",
         "<w:p><w:r><w:t>\"q\" </w:t><w:t>&gt;b &amp;lt; &#233;</w:t></w:r></w:p>",
         {"\"q\" >b &lt; é"}},
        {"line ends inside a text are kept as written",
         "<w:p><w:r><w:t xml:space=\"preserve\">wrapped\r\nline\rend</w:t></w:r></w:p>",
         {"wrapped\r\nline\rend"}},
        {"line breaks separate words",
         "<w:p><w:r><w:t>one</w:t><w:br/><w:t>two</w:t><w:cr/><w:t>3</w:t></w:r></w:p>",
         {"one two 3"}},
    };
    for (const auto& c : cases) {
        lorvane::testsupport::TempDir dir;
        TMSWordXDocument reader;
        EXPECT_EQ(Read(reader, Docx(dir, c.body)), c.lines) << c.what;
    }
}

// Elements are known by namespace, whatever prefix (or none) names it.
TEST(DocxReader, ElementsByNamespace) {
    const std::string word = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
    const std::string strict = "http://purl.oclc.org/ooxml/wordprocessingml/main";
    const std::string drawing = "http://schemas.openxmlformats.org/drawingml/2006/main";
    struct Case {
        const char* what;
        std::string document;
        Lines lines;
    } cases[] = {
        {"default namespace",
         "<document xmlns=\"" + word + "\"><body><p><r><t>plain</t></r><r><tab/><t>x</t></r></p></body></document>",
         {"plain\tx"}},
        {"Strict, under another prefix",
         "<s:document xmlns:s=\"" + strict + "\"><s:body><s:p><s:r><s:t>strict</s:t></s:r></s:p></s:body></s:document>",
         {"strict"}},
        {"DrawingML paragraphs and texts are not document text",
         "<document xmlns=\"" + word + "\" xmlns:a=\"" + drawing +
             "\"><body><p><r><t>x</t></r><r><drawing><a:p><a:r>"
             "<a:t>shape</a:t></a:r></a:p></drawing></r><r><t>y</t></r></p></body></document>",
         {"xy"}},
        {"a w prefix bound elsewhere, for its element only",
         "<document xmlns=\"" + word +
             "\"><body><p><r><t>a</t></r></p><w:p xmlns:w=\"urn:other\"><w:r><w:t>no</w:t>"
             "</w:r></w:p><p><r><t>b</t></r></p></body></document>",
         {"a", "b"}},
        {"prefixes never declared: the names as written",
         "<w:document><w:body><w:p><w:pPr><w:tabs><w:tab/></w:tabs></w:pPr><w:r><w:t>a</w:t><w:tab/><w:t>b</w:t>"
         "<w:br/><m:t>c</m:t></w:r><mc:AlternateContent><mc:Choice><w:t>d</w:t></mc:Choice><mc:Fallback>"
         "<w:t>d</w:t></mc:Fallback></mc:AlternateContent></w:p><p><t>unnamed</t></p><a:p><a:t>shape</a:t></a:p>"
         "</w:body></w:document>",
         {"a\tb cd"}},
    };
    for (const auto& c : cases) {
        lorvane::testsupport::TempDir dir;
        TMSWordXDocument reader;
        EXPECT_EQ(Read(reader, lorvane::readertest::WriteZip(dir, "t.docx",
                                                             {{.name = "word/document.xml", .content = c.document}})),
                  c.lines)
            << c.what;
    }
}

TEST(DocxReader, ContainerAndSignature) {
    lorvane::testsupport::TempDir dir;
    TMSWordXDocument reader;
    EXPECT_EQ(Read(reader, lorvane::readertest::DataFile("zip64local.docx")), Lines{"Sizes in ZIP64 fields"});
    // Any local-header signature is accepted, whatever the flag bytes.
    const std::string flagged = Docx(dir, "<w:p><w:r><w:t>flags</w:t></w:r></w:p>");
    std::string bytes = lorvane::testsupport::ReadFile(flagged);
    bytes[6] = 0x08;
    bytes[7] = 0x00;
    EXPECT_EQ(Read(reader, dir.Write("flag.docx", bytes)), Lines{"flags"});

    const std::string notZip = dir.Write("text.docx", "plain text, no container");
    EXPECT_EQ(Read(reader, notZip), Lines{"error: File " + notZip + " is not valid MS Word document"});
    EXPECT_EQ(reader.Lines.Count(), 1);  // the previous load's lines stay

    EXPECT_EQ(
        Read(reader, lorvane::readertest::WriteZip(dir, "empty.docx", {{.name = "other.xml", .content = "<x/>"}})),
        Lines{});

    // A comment after the directory no longer hides the parts.
    EXPECT_EQ(
        Read(reader,
             lorvane::readertest::WriteZip(
                 dir, "comment.docx",
                 {{.name = "word/document.xml",
                   .content = std::string(kDocumentOpen) + "<w:p><w:r><w:t>found</w:t></w:r></w:p>" + kDocumentClose}},
                 {.comment = "saved by a tool that comments"})),
        Lines{"found"});

    const std::string bad =
        lorvane::readertest::WriteZip(dir, "crc.docx", {{.name = "word/document.xml", .content = "<w:p/>", .crc = 1}});
    EXPECT_EQ(Read(reader, bad), Lines{"error: CRC Error in \"word/document.xml\"."});
}

TEST(DocxReader, SecondaryPartsAndPropertiesNeverFailTheLoad) {
    lorvane::testsupport::TempDir dir;
    const std::string path = Docx(
        dir, "<w:p><w:r><w:t>body</w:t></w:r></w:p>",
        {{.name = "word/footnotes.xml", .content = "<w:p/>", .crc = 7},
         {.name = "word/header1.xml",
          .content =
              "<w:hdr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:p><w:r><w:t>head</w:t></w:r></w:p></w:hdr>"},
         {.name = "docProps/core.xml",
          .content =
              "<cp:coreProperties xmlns:cp=\"c\" xmlns:dc=\"d\" xmlns:dcterms=\"t\"><dc:title>T&amp;itle</dc:title>"
              "<dc:creator>Zoë</dc:creator><dcterms:created>2012-03-04T05:06:07Z</dcterms:created>"
              "</cp:coreProperties>"},
         {.name = "docProps/app.xml",
          .content = "<Properties><Pages>3</Pages><Words>x</Words><Application>Tool</Application></Properties>"}});
    TMSWordXDocument reader;
    EXPECT_EQ(Read(reader, path), Lines{"body"});
    EXPECT_EQ(lorvane::readertest::Utf8Lines(reader.Headers), Lines{"head"});
    EXPECT_EQ(reader.Footnotes.Count(), 0);
    const auto& info = reader.SummaryInformation;
    EXPECT_EQ(info.Title, "T&itle");
    EXPECT_EQ(info.Author, "Zo\xEB");
    EXPECT_DOUBLE_EQ(info.Created, 40972.0 + 18367.0 / 86400.0);
    EXPECT_EQ(info.PageCount, 3);
    EXPECT_EQ(info.WordCount, 0);  // not a number
    EXPECT_EQ(info.LineCount, 0);  // missing
    EXPECT_EQ(info.AppName, "Tool");
}

TEST(DocxReader, HostileNestingCostsInProportionToTheInput) {
    // Paragraphs nested 50,000 deep, never closed, then as many stray end
    // tags: every paragraph still gives its line, outermost first.
    constexpr int kDepth = 50000;
    std::string body;
    for (int i = 0; i < kDepth; ++i) body += "<w:p><w:r><w:t>" + std::to_string(i) + "</w:t></w:r>";
    for (int i = 0; i < kDepth; ++i) body += "</w:q>";
    lorvane::testsupport::TempDir dir;
    TMSWordXDocument reader;
    const Lines lines = Read(reader, Docx(dir, body));
    ASSERT_EQ(lines.size(), static_cast<size_t>(kDepth));
    EXPECT_EQ(lines.front(), "0");
    EXPECT_EQ(lines.back(), std::to_string(kDepth - 1));
}

TEST(DocxReader, SharedFixtures) {
    REQUIRE_SHARED_FIXTURE(xxe, "docx/poi_ExternalEntityInText.docx");
    TMSWordXDocument reader;
    EXPECT_EQ(Read(reader, xxe), Lines{"Here should not be the POI web site: \"&testent;\""});

    EXPECT_EQ(Read(reader, lorvane::testsupport::SharedFixture("docx/tika_testWORD.docx")).at(0),
              "Sample Word Document Title");
    const auto sample = Read(reader, lorvane::testsupport::SharedFixture("docx/poi_sample.docx"));
    ASSERT_FALSE(sample.empty());
    EXPECT_EQ(sample[0].rfind("Lorem ipsum dolor sit amet", 0), 0u) << sample[0];
}
