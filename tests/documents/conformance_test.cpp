// One sample text in every document format: what each reader yields of it.
// The text every format shares is written once; the ways the formats differ
// are the columns of the table, so a new format costs a fixture and a row.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "documents/readers/docxreader.h"
#include "documents/readers/epubreader.h"
#include "documents/readers/odtreader.h"
#include "tests/documents/readertest.h"

namespace {

using Lines = std::vector<std::string>;

// conformance.fodt as written (tests/data/documents/README.md).
const char kTitle[] = "Menu du caf\xE9";  // Windows-1252, as the properties hold it
const char kAuthor[] = "Zo\xE9";
const char kHeading[] = "Menu of the day";
const Lines kParagraphs = {"Crème brûlée costs 4 €.", "Tea from 東京 is served hot.", "First line second line"};
const std::vector<Lines> kTable = {{"Dish", "Price"}, {"Soupe", "3 €"}};
const char kLast[] = "Last paragraph.";

struct Format {
    const char* file;
    std::function<std::unique_ptr<lorvane::documents::TMSWBaseDocument>()> make;
    // The document's title and author as its reader keeps them.
    std::function<Lines(lorvane::documents::TMSWBaseDocument&)> readProperties;
    bool framed;           // the text header and footer: an empty line before and after the text
    bool tableOfContents;  // the navigation document's headings come before the text
    bool cellEnds;         // an empty line after every table cell and row
    bool fillsProperties;  // the title and author are read
};

template <class Reader>
Format Row(const char* file, bool framed, bool tableOfContents, bool cellEnds, bool fillsProperties) {
    return {file,
            [] { return std::make_unique<Reader>(); },
            [](lorvane::documents::TMSWBaseDocument& reader) {
                const auto& info = static_cast<Reader&>(reader).SummaryInformation;
                return Lines{info.Title, info.Author};
            },
            framed,
            tableOfContents,
            cellEnds,
            fillsProperties};
}

Lines Expected(const Format& f) {
    Lines lines;
    if (f.framed) lines.push_back("");
    if (f.tableOfContents) lines.push_back(kHeading);
    lines.push_back(kHeading);
    lines.insert(lines.end(), kParagraphs.begin(), kParagraphs.end());
    for (const Lines& row : kTable) {
        for (const std::string& cell : row) {
            lines.push_back(cell);
            if (f.cellEnds) lines.push_back("");
        }
        if (f.cellEnds) lines.push_back("");
    }
    lines.push_back(kLast);
    if (f.framed) lines.push_back("");
    return lines;
}

TEST(DocumentConformance, OneSampleTextInEveryFormat) {
    using namespace lorvane::documents;
    const Format formats[] = {
        //                                              framed  contents  cellEnds  properties
        Row<TMSWordXDocument>("conformance.docx", false, false, false, true),
        Row<TOpenOfficeTextDocument>("conformance.odt", true, false, true, false),
        Row<TLVWEPub>("conformance.epub", true, true, false, true),
    };
    for (const Format& f : formats) {
        SCOPED_TRACE(f.file);
        const std::unique_ptr<TMSWBaseDocument> reader = f.make();
        EXPECT_EQ(lorvane::readertest::Read(*reader, lorvane::readertest::DataFile(f.file)), Expected(f));
        // The search matches the code-page text: what Windows-1252 holds
        // arrives as such.
        EXPECT_NE(reader->Lines.GetAnsiText().find("Cr\xE8me br\xFBl\xE9"
                                                   "e costs 4 \x80."),
                  std::string::npos);
        EXPECT_EQ(f.readProperties(*reader), (f.fillsProperties ? Lines{kTitle, kAuthor} : Lines{"", ""}));
    }
}

}  // namespace
