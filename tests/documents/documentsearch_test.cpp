#include <gtest/gtest.h>

#include <filesystem>

#include "files/runfolder.h"
#include "matchlist.h"
#include "readertest.h"
#include "searchengine.h"
#include "searchtext/documenttext.h"

namespace {

search::SearchServices DocumentServices() {
    search::SearchServices services;
    services.readDocument = documents::ReadDocumentText;
    return services;
}

}  // namespace

TEST(DocumentSearch, TextIsCodePageLinesWithCrLf) {
    std::string text;
    ASSERT_TRUE(documents::ReadDocumentText(readertest::DataFile("sample.epub"), search::DocumentKind::Epub, text));
    EXPECT_EQ(text.substr(0, 2), "\r\n");  // the (empty) text header line
    EXPECT_NE(text.find("\r\nFirst paragraph about the Caf\xE9 in Z\xFCrich.\r\n"), std::string::npos);

    testsupport::TempDir dir;
    text = "stale";
    EXPECT_FALSE(documents::ReadDocumentText(dir.Write("bad.docx", "plain text"), search::DocumentKind::Docx, text));
    EXPECT_EQ(text, "");
}

TEST(DocumentSearch, FindsAccentedWordsInEveryFormatAndShowsExcerpts) {
    testsupport::TempDir dir;
    for (const char* name : {"sample.docx", "sample.odt", "sample.epub"})
        std::filesystem::copy_file(readertest::DataFile(name), dir / name);
    dir.Write("broken.docx", "PK\x03\x04 not really a container");
    dir.Write("broken.epub", "");

    platform::RunFolder temp;
    search::SearchEngine engine(temp, testsupport::BinDir(), DocumentServices());
    search::SearchRequest request;
    request.folder = dir.path();
    request.searchText = "Zürich";
    request.literal = true;
    request.wholeWords = true;
    search::SearchHost host;
    ASSERT_EQ(engine.Search(request, host), search::SearchOutcome::Found);
    EXPECT_EQ(engine.FilesSearched(), 5);
    ASSERT_EQ(engine.Rows().size(), 3u);
    for (const auto& row : engine.Rows()) {
        EXPECT_EQ(row.NumMatches, "1") << row.FileName;
        EXPECT_EQ(row.FileType, "B");
        search::TMatchRows rows;
        search::BuildMatchRows(row, engine.PcreRegEx1(), engine.Services(), {}, rows);
        ASSERT_EQ(rows.size(), 1u) << row.FileName;
        // The excerpt is the display's: it shows only plain characters.
        EXPECT_NE(rows[0].LineText.find("First paragraph about the Caf"), std::string::npos)
            << testing::PrintToString(rows[0].LineText);
    }

    // Words from headings, spans, tables and lists are found too.
    for (const char* word : {"Brûlée", "bold word", "Ærø", "résumé"}) {
        request.searchText = word;
        ASSERT_EQ(engine.Search(request, host), search::SearchOutcome::Found) << word;
        EXPECT_EQ(engine.Rows().size(), 3u) << word;
    }
}
