// The text one document yields is bounded: reading stops at the bound and
// what came before it is kept, however the text is made to grow.
#include <gtest/gtest.h>

#include <memory>

#include "documents/readers/docxreader.h"
#include "documents/readers/epubreader.h"
#include "documents/readers/odtreader.h"
#include "tests/documents/readertest.h"

namespace {

// n copies of s; zero or a negative n gives an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// WordprocessingML elements are known by their namespace.
constexpr const char* kWordNs = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// A package with a body and a footnotes part, so a case can show that the footnotes are left
// unread once the body fills the bound.
std::string Docx(const lorvane::testsupport::TempDir& dir, const std::string& name, const std::string& body,
                 const std::string& footnotes) {
    return lorvane::readertest::WriteZip(
        dir, name + ".docx",
        {{.name = "word/document.xml",
          .content = "<?xml version=\"1.0\"?><w:document xmlns:w=\"" + std::string(kWordNs) + "\"><w:body>" + body +
                     "</w:body></w:document>"},
         {.name = "word/footnotes.xml",
          .content = "<w:footnotes xmlns:w=\"" + std::string(kWordNs) + "\">" + footnotes + "</w:footnotes>"}});
}

std::string Odt(const lorvane::testsupport::TempDir& dir, const std::string& name, const std::string& text) {
    return lorvane::readertest::WriteZip(
        dir, name + ".odt",
        {{.name = "content.xml",
          .content = "<?xml version=\"1.0\"?><office:document-content xmlns:office=\"o\" xmlns:text=\"t\">"
                     "<office:body><office:text>" +
                     text + "</office:text></office:body></office:document-content>"}});
}

// The container points at a.opf, whose manifest lists the two chapters in order; the second must
// not be read when the first fills the bound.
std::string Epub(const lorvane::testsupport::TempDir& dir, const std::string& first, const std::string& second) {
    const auto chapter = [](const std::string& body) {
        return "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\"><body>" + body + "</body></html>";
    };
    return lorvane::readertest::WriteZip(
        dir, "t.epub",
        {{.name = "META-INF/container.xml",
          .content = "<container><rootfiles><rootfile full-path=\"a.opf\"/></rootfiles></container>"},
         {.name = "a.opf",
          .content = "<package><manifest><item href=\"1.xhtml\" media-type=\"application/xhtml+xml\"/>"
                     "<item href=\"2.xhtml\" media-type=\"application/xhtml+xml\"/></manifest></package>"},
         {.name = "1.xhtml", .content = chapter(first)},
         {.name = "2.xhtml", .content = chapter(second)}});
}

// Every line of every list, each with its CR LF.
size_t TextChars(const lorvane::documents::TWideStrings& list) { return list.GetText().size(); }

}  // namespace

TEST(DocumentText, ReadingStopsAtTheBound) {
    lorvane::testsupport::TempDir dir;
    const std::string para = "<w:p><w:r><w:t>line of text</w:t></w:r></w:p>";
    struct Case {
        const char* what;
        std::unique_ptr<lorvane::documents::TMSWBaseDocument> reader;
        std::string path;
        std::string start;  // what the text begins with
    };
    // Each case grows the text another way. In "one long text" each repeat gives three characters,
    // ten thousand times over, and the last of them is the single byte E9 in the ANSI text. The
    // ODT and EPUB starts begin with CR LF for their empty first line.
    Case cases[] = {
        {"many paragraphs", std::make_unique<lorvane::documents::TMSWordXDocument>(),
         Docx(dir, "paragraphs", Repeat(para, 1000), para), "line of text\r\nline of text\r\n"},
        {"one long text", std::make_unique<lorvane::documents::TMSWordXDocument>(),
         Docx(dir, "long", "<w:p><w:r><w:t>" + Repeat("a&amp;\xC3\xA9", 10000) + "</w:t></w:r></w:p>", ""),
         "a&\xE9"
         "a&\xE9"},
        {"tabs", std::make_unique<lorvane::documents::TMSWordXDocument>(),
         Docx(dir, "tabs", "<w:p><w:r><w:t>x</w:t>" + Repeat("<w:tab/>", 10000) + "</w:r></w:p>", ""), "x\t\t\t"},
        {"counted blanks", std::make_unique<lorvane::documents::TOpenOfficeTextDocument>(),
         Odt(dir, "blanks", Repeat("<text:p>x<text:s text:c=\"1000\"/>y</text:p>", 1000)), "\r\nx     "},
        {"image links", std::make_unique<lorvane::documents::TOpenOfficeTextDocument>(),
         Odt(dir, "images", Repeat("<draw:image xlink:href=\"" + std::string(300, 'i') + "\"/>", 100)), "\r\niiii"},
        {"chapters", std::make_unique<lorvane::documents::TLVWEPub>(),
         Epub(dir, Repeat("<p>first chapter</p>", 1000), "<p>second</p>"), "\r\nfirst chapter\r\nfirst chapter\r\n"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        lorvane::documents::TMSWBaseDocument& reader = *c.reader;
        // The bound is set before Execute. The 100-byte ANSI text below shows that the cut lands
        // exactly on the bound, line ends included.
        reader.MaxTextChars = 100;
        reader.SetFileName(c.path);
        ASSERT_NO_THROW(reader.Execute());
        // TextFull reports that reading stopped at the bound rather than at the end of the file.
        EXPECT_TRUE(reader.TextFull());
        const std::string text = reader.Lines.GetAnsiText();
        EXPECT_EQ(text.substr(0, c.start.size()), c.start);
        EXPECT_EQ(text.size(), 100u);
        // "second" occurs only in the second EPUB chapter, so this shows that later chapters stay
        // unread once the text is full.
        EXPECT_EQ(text.find("second"), std::string::npos);
        if (auto* docx = dynamic_cast<lorvane::documents::TMSWordXDocument*>(&reader)) {
            // The body alone reaches the bound, so not a character of the footnote is read.
            EXPECT_EQ(TextChars(docx->Footnotes), 0u);
        }
    }

    // Below the bound nothing changes.
    lorvane::documents::TMSWordXDocument small;
    small.MaxTextChars = 100;
    small.SetFileName(Docx(dir, "small", Repeat(para, 2), para));
    small.Execute();
    // Two paragraphs make 28 characters, each "line of text" being 12 plus CR LF; the footnote
    // adds 14 more and still fits.
    EXPECT_FALSE(small.TextFull());
    EXPECT_EQ(small.Lines.GetAnsiText(), "line of text\r\nline of text\r\n");
    EXPECT_EQ(TextChars(small.Footnotes), 14u);
}
