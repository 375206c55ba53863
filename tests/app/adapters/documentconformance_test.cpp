// One sample text in every document format: what the reader of each
// document kind of the format table yields of it, the reader made by the
// factory the search and the file viewer take theirs from. The text every
// format shares is written once; the ways the formats differ are the columns
// of the table, so a new kind costs a fixture ("conformance" and the kind's
// extension) and a row, and fails here without them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/adapters/documentreader.h"
#include "documents/msword/msworddocument.h"
#include "documents/readers/docxreader.h"
#include "documents/readers/epubreader.h"
#include "documents/readers/odtreader.h"
#include "tests/app/search/formatkinds.h"
#include "tests/documents/readertest.h"

namespace {

using Lines = std::vector<std::string>;

// conformance.fodt as written (tests/data/documents/README.md).
const char kHeading[] = "Menu of the day";
const Lines kParagraphs = {"Crème brûlée costs 4 €.", "Tea from 東京 is served hot."};
const Lines kBrokenLine = {"First line", "second line"};  // one paragraph with a line break
const std::vector<Lines> kTable = {{"Dish", "Price"}, {"Soupe", "3 €"}};
const char kLast[] = "Last paragraph.";

using lorvane::app::search::DocumentKind;

struct Format {
    DocumentKind kind;
    // The document's title and author as its reader keeps them.
    std::function<Lines(lorvane::documents::TMSWBaseDocument&)> readProperties;
    bool framed;           // the text header and footer: an empty line before and after the text
    bool tableOfContents;  // the navigation document's headings come before the text
    bool cellEnds;         // an empty line after every table cell and row
    // The whole text is one line: each line ends in CR LF, the line break as
    // well, and the cells of a table row are joined by a blank.
    bool oneText;
    Lines properties;
};

// The title and author: Windows-1252, as the properties hold them; the bytes
// a property set stores, which the Word binary reader keeps as they are
// (LibreOffice writes them in code page 65001, UTF-8); none.
const Lines kProperties = {"Menu du caf\xE9", "Zo\xE9"};
const Lines kStoredUtf8 = {"Menu du caf\xC3\xA9", "Zo\xC3\xA9"};
const Lines kNone = {"", ""};

// `Reader` is the class whose properties the row reads: the factory must
// make one.
template <class Reader>
Format Row(DocumentKind kind, bool framed, bool tableOfContents, bool cellEnds, bool oneText, const Lines& properties) {
    return {kind,
            [](lorvane::documents::TMSWBaseDocument& reader) {
                const auto* typed = dynamic_cast<const Reader*>(&reader);
                if (typed == nullptr) return Lines{"not the reader of this row"};
                return Lines{typed->SummaryInformation.Title, typed->SummaryInformation.Author};
            },
            framed,
            tableOfContents,
            cellEnds,
            oneText,
            properties};
}

Lines Expected(const Format& f) {
    Lines lines;
    if (f.tableOfContents) lines.push_back(kHeading);
    lines.push_back(kHeading);
    lines.insert(lines.end(), kParagraphs.begin(), kParagraphs.end());
    if (f.oneText) {
        lines.insert(lines.end(), kBrokenLine.begin(), kBrokenLine.end());
    } else {
        lines.push_back(kBrokenLine[0] + " " + kBrokenLine[1]);
    }
    for (const Lines& row : kTable) {
        if (f.oneText) {
            lines.push_back(row[0] + " " + row[1]);
            continue;
        }
        for (const std::string& cell : row) {
            lines.push_back(cell);
            if (f.cellEnds) lines.push_back("");
        }
        if (f.cellEnds) lines.push_back("");
    }
    lines.push_back(kLast);
    if (f.oneText) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        lines = {text};
    }
    if (f.framed) {
        lines.insert(lines.begin(), "");
        lines.push_back("");
    }
    return lines;
}

TEST(DocumentConformance, OneSampleTextInEveryFormat) {
    using namespace lorvane::documents;
    const Format formats[] = {
        //                                                 framed contents cellEnds oneText properties
        Row<TMSWordXDocument>(DocumentKind::Docx, false, false, false, false, kProperties),
        Row<TOpenOfficeTextDocument>(DocumentKind::Odt, true, false, true, false, kNone),
        Row<TLVWEPub>(DocumentKind::Epub, true, true, false, false, kProperties),
        Row<TMSWordDocument>(DocumentKind::Doc, true, false, false, true, kStoredUtf8),
    };
    for (const DocumentKind kind : lorvane::formatkinds::DocumentKinds()) {
        const std::string file =
            lorvane::formatkinds::ConformanceSample(kind, &lorvane::app::search::FormatRow::document);
        SCOPED_TRACE(file);
        const Format* f = nullptr;
        for (const Format& row : formats) {
            if (row.kind == kind) f = &row;
        }
        ASSERT_NE(f, nullptr) << "no row for document kind " << static_cast<int>(kind);
        const std::unique_ptr<TMSWBaseDocument> reader = lorvane::app::adapters::MakeDocumentReader(kind);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(lorvane::readertest::Read(*reader, lorvane::readertest::DataFile(file)), Expected(*f));
        // The search matches the code-page text: what Windows-1252 holds
        // arrives as such.
        EXPECT_NE(reader->Lines.GetAnsiText().find("Cr\xE8me br\xFBl\xE9"
                                                   "e costs 4 \x80."),
                  std::string::npos);
        EXPECT_EQ(f->readProperties(*reader), f->properties);
    }
}

}  // namespace
