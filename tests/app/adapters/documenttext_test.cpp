/*
 * Tests the adapter that turns a document file into the text the search matches: code-page lines
 * ending in CR LF, an empty text when reading fails, a stop flag when a byte bound cuts the text,
 * and a FIFO refused without blocking. DocumentServices plugs ReadDocumentText into
 * SearchServices, so a whole SearchEngine runs over copied samples and broken files.
 * BuildMatchRows then makes excerpts from the engine's rows, its compiled regex and its services.
 * sys/stat.h gives mkfifo for the last test.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <utility>

#include "app/adapters/documenttext.h"
#include "app/search/matchlist.h"
#include "app/search/searchengine.h"
#include "documents/readers/docxreader.h"
#include "documents/readers/epubreader.h"
#include "documents/readers/odtreader.h"
#include "platform/files/runfolder.h"
#include "tests/documents/readertest.h"

namespace {

// Only readDocument is set: the engine reads each document through this callback, passing the
// path, the kind, the text to fill and the stop to report.
lorvane::app::search::SearchServices DocumentServices() {
    lorvane::app::search::SearchServices services;
    services.readDocument = [](const std::string& path, lorvane::app::search::DocumentKind kind, std::string& text,
                               lorvane::app::search::BoundStop* stop) {
        return lorvane::app::adapters::ReadDocumentText(path, kind, text, stop);
    };
    return services;
}

}  // namespace

TEST(DocumentSearch, TextIsCodePageLinesWithCrLf) {
    std::string text;
    ASSERT_TRUE(lorvane::app::adapters::ReadDocumentText(lorvane::readertest::DataFile("sample.epub"),
                                                         lorvane::app::search::DocumentKind::Epub, text));
    EXPECT_EQ(text.substr(0, 2), "\r\n");  // the (empty) text header line
    // The accented letters arrive as single Windows-1252 bytes, é as E9 and ü as FC, not as UTF-8
    // pairs.
    EXPECT_NE(text.find("\r\nFirst paragraph about the Caf\xE9 in Z\xFCrich.\r\n"), std::string::npos);

    lorvane::testsupport::TempDir dir;
    // The text starts non-empty so the check below proves that a failed read clears it rather than
    // leaving what was there.
    text = "stale";
    EXPECT_FALSE(lorvane::app::adapters::ReadDocumentText(dir.Write("bad.docx", "plain text"),
                                                          lorvane::app::search::DocumentKind::Docx, text));
    EXPECT_EQ(text, "");
}

// A text stopped at its bound says so, in every format; a whole one does not.
TEST(DocumentSearch, TextStoppedAtItsBoundIsSaidToBeCut) {
    using lorvane::app::search::DocumentKind;
    for (const auto& [name, kind] :
         {std::pair{"sample.docx", DocumentKind::Docx}, std::pair{"sample.odt", DocumentKind::Odt},
          std::pair{"sample.epub", DocumentKind::Epub}}) {
        SCOPED_TRACE(name);
        const std::string path = lorvane::readertest::DataFile(name);
        using lorvane::app::search::BoundStop;
        std::string whole;
        // The stop starts as AfterText, so reading None afterwards proves the whole read wrote it.
        BoundStop stop = BoundStop::AfterText;
        ASSERT_TRUE(lorvane::app::adapters::ReadDocumentText(path, kind, whole, &stop));
        EXPECT_EQ(stop, BoundStop::None);
        ASSERT_GT(whole.size(), 40u);
        std::string text;
        // With a bound of 40 bytes and a whole text longer than that, the read must stop early,
        // report AfterText, keep at most 40 bytes and begin as the whole text does.
        ASSERT_TRUE(lorvane::app::adapters::ReadDocumentText(path, kind, text, &stop, 40));
        EXPECT_EQ(stop, BoundStop::AfterText);
        EXPECT_LE(text.size(), 40u);
        EXPECT_EQ(whole.substr(0, 10), text.substr(0, 10));
    }
}

TEST(DocumentSearch, FindsAccentedWordsInEveryFormatAndShowsExcerpts) {
    lorvane::testsupport::TempDir dir;
    for (const char* name : {"sample.docx", "sample.odt", "sample.epub"})
        std::filesystem::copy_file(lorvane::readertest::DataFile(name), dir / name);
    // The first file starts with the zip signature but holds no container; the second is empty.
    dir.Write("broken.docx", "PK\x03\x04 not really a container");
    dir.Write("broken.epub", "");

    lorvane::platform::RunFolder temp;
    lorvane::app::search::SearchEngine engine(temp, lorvane::testsupport::BinDir(), DocumentServices());
    lorvane::app::search::SearchRequest request;
    request.folder = dir.path();
    request.searchText = "Zürich";
    request.literal = true;
    request.wholeWords = true;
    lorvane::app::search::SearchHost host;
    ASSERT_EQ(engine.Search(request, host), lorvane::app::search::SearchOutcome::Found);
    // Five files are searched, the three samples and the two broken ones, but the broken ones give
    // no rows.
    EXPECT_EQ(engine.FilesSearched(), 5);
    ASSERT_EQ(engine.Rows().size(), 3u);
    for (const auto& row : engine.Rows()) {
        EXPECT_EQ(row.NumMatches, "1") << row.FileName;
        EXPECT_EQ(row.FileType, "B");
        lorvane::app::search::TMatchRows rows;
        // The empty braces are passed in the fourth argument; the row must yield exactly one
        // excerpt for its single match.
        lorvane::app::search::BuildMatchRows(row, engine.PcreRegEx1(), engine.Services(), {}, rows);
        ASSERT_EQ(rows.size(), 1u) << row.FileName;
        // The excerpt is the display's: it shows only plain characters.
        EXPECT_NE(rows[0].LineText.find("First paragraph about the Caf"), std::string::npos)
            << testing::PrintToString(rows[0].LineText);
    }

    // Words from headings, spans, tables and lists are found too.
    for (const char* word : {"Brûlée", "bold word", "Ærø", "résumé"}) {
        // The same literal, whole-word request is reused, and each word must be found in all three
        // samples.
        request.searchText = word;
        ASSERT_EQ(engine.Search(request, host), lorvane::app::search::SearchOutcome::Found) << word;
        EXPECT_EQ(engine.Rows().size(), 3u) << word;
    }
}

// A FIFO put in a document's place after the folder walk: each reader
// refuses it at once with its error, instead of waiting in open() for a
// writer, and the search gets no text.
TEST(DocumentSearch, FifoInADocumentsPlaceIsRefusedWithoutWaiting) {
    struct Case {
        const char* name;
        lorvane::app::search::DocumentKind kind;
        std::function<std::unique_ptr<lorvane::documents::TMSWBaseDocument>()> reader;
    };
    const Case cases[] = {
        {"doc.docx", lorvane::app::search::DocumentKind::Docx,
         [] { return std::make_unique<lorvane::documents::TMSWordXDocument>(); }},
        {"doc.odt", lorvane::app::search::DocumentKind::Odt,
         [] { return std::make_unique<lorvane::documents::TOpenOfficeTextDocument>(); }},
        {"book.epub", lorvane::app::search::DocumentKind::Epub,
         [] { return std::make_unique<lorvane::documents::TLVWEPub>(); }},
    };
    for (const Case& c : cases) {
        lorvane::testsupport::TempDir dir;
        const std::string fifo = dir / c.name;
        // The FIFO has owner read and write only; mkfifo returns 0 when it was made.
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Both the reader's own read and ReadDocumentText run inside the lambda, so either one
        // waiting for a writer makes this check fail.
        EXPECT_TRUE(lorvane::testsupport::FinishesWithoutBlocking(fifo, [&] {
            const std::vector<std::string> lines = lorvane::readertest::Read(*c.reader(), fifo);
            ASSERT_EQ(lines.size(), 1u);
            // An rfind from position 0 that returns 0 means the single line begins with "error: ".
            EXPECT_EQ(lines[0].rfind("error: ", 0), 0u) << lines[0];
            std::string text = "stale";
            EXPECT_FALSE(lorvane::app::adapters::ReadDocumentText(fifo, c.kind, text));
            EXPECT_EQ(text, "");
        })) << c.name;
    }
}
