// The per-file step's converted texts: a PDF's text read from the
// converter up to its bound, every kept text within the free-space reserve,
// texts cut by a reader's bound, each said at the end of the search, and the
// 8-bit copy of a UTF-16 file, made a piece at a time.
#include "app/search/filesearch.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/search/matchcounter.h"
#include "app/search/pcreregex.h"
#include "app/search/searchcontext.h"
#include "app/search/searchhost.h"
#include "app/search/textlines.h"
#include "platform/files/filesizesignal.h"
#include "platform/files/runfolder.h"
#include "tests/support/testsupport.h"

using namespace lorvane::app::search;

namespace {

TPcreRegEx Pattern(const std::string& regex) {
    TPcreRegEx p;
    p.SetRegEx(regex);
    p.SetOptions(preCaseLess | preUnGreedy);
    return p;
}

class FileSearchTest : public ::testing::Test {
protected:
    lorvane::testsupport::TempDir tree;
    lorvane::testsupport::TempDir programs;
    lorvane::testsupport::TempDir tempParent;
    lorvane::platform::RunFolder run{tempParent.path()};
    TPcreRegEx pattern = Pattern("cat");
    MatchCounter counter{pattern};
    SearchServices services;
    SearchHost host;
    bool stop = false;
    TPassedOver passedOver;
    TSearchContext context{host, stop, passedOver};
    std::vector<TResultRow> rows;
    SearchTotals totals;
    std::vector<std::string> archives;
    FileSearchOptions options;

    void SetUp() override { options.programFolder = programs.path(); }

    void Converter(const std::string& script) {
        const std::string path = programs.Write("pdftext", "#!/bin/sh\n" + script + "\n");
        ASSERT_EQ(::chmod(path.c_str(), 0700), 0);
    }

    void Search(const std::string& path) {
        FileSearch files(options, pattern, counter, services, run, host, context,
                         FileSearchOutput{rows, totals, archives});
        files.SearchFile(path, nullptr);
    }

    // The names of the files kept in the run folder, besides its lock file.
    std::vector<std::string> Kept() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(run.path()))
            if (entry.path().filename() != lorvane::platform::kLockFile)
                names.push_back(entry.path().filename().string());
        return names;
    }
};

}  // namespace

// The converter's output is kept up to the bound, converted to the code
// page; a converter that writes for ever is ended there.
TEST_F(FileSearchTest, ConverterOutputIsKeptUpToItsBound) {
    struct Case {
        const char* script;
        size_t maxChars;
        std::string kept;  // empty: check the size only
        size_t size;
        bool cut;
    };
    const std::string text = "caf\xE9 cat\n";
    const Case cases[] = {
        {"printf 'caf\\303\\251 cat\\n'", kMaxConverterTextChars, text, text.size(), false},
        {"printf 'caf\\303\\251 cat\\n'", text.size(), text, text.size(), false},
        {"printf 'caf\\303\\251 cat\\n'", text.size() - 1, "caf\xE9 cat", text.size() - 1, true},
        {"exec yes 'a cat'", size_t{1} << 20, "", size_t{1} << 20, true},
    };
    const std::string pdf = tree.Write("p.pdf", "%PDF-1.4");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + std::to_string(c.maxChars));
        Converter(c.script);
        options.maxPdfTextChars = c.maxChars;
        rows.clear();
        passedOver.Clear();
        const auto start = std::chrono::steady_clock::now();
        Search(pdf);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
        ASSERT_EQ(rows.size(), 1u);
        const std::string kept = lorvane::testsupport::ReadFile(rows[0].PdfTextPath);
        EXPECT_EQ(kept.size(), c.size);
        if (!c.kept.empty()) {
            EXPECT_EQ(kept, c.kept);
        }
        EXPECT_EQ(passedOver.Count(PassedOverReason::PdfTextCut), c.cut ? 1 : 0);
    }
}

// A text that does not fit above the reserve is not kept and its file not
// searched: no row, not counted, no temporary file left, said at the end.
TEST_F(FileSearchTest, TextsThatCannotBeKeptLeaveTheirFilesUnsearched) {
    Converter("printf 'a cat\\n'");
    services.readDocument = [](const std::string&, DocumentKind, std::string& text, BoundStop*) {
        text = "a cat\r\n";
        return true;
    };
    const std::string files[] = {
        tree.Write("p.pdf", "%PDF-1.4"),
        tree.Write("d.odt", "PK"),
        tree.Write("u.txt", std::string("\xFF\xFE"
                                        "a\0 \0c\0a\0t\0",
                                        12)),
    };
    struct Case {
        std::optional<uint64_t> room;
        bool kept;
    };
    for (const Case c : {Case{0, false}, Case{4, false}, Case{std::nullopt, true}, Case{uint64_t{1} << 30, true}}) {
        for (const std::string& file : files) {
            SCOPED_TRACE(file + " " + (c.room ? std::to_string(*c.room) : "unknown"));
            std::string asked;
            options.roomAboveReserve = [&](const std::string& folder) {
                asked = folder;
                return c.room;
            };
            rows.clear();
            totals = {};
            passedOver.Clear();
            for (const std::string& name : Kept()) std::filesystem::remove(run.path() + name);
            Search(file);
            EXPECT_EQ(asked, run.path());
            EXPECT_EQ(rows.size(), c.kept ? 1u : 0u);
            EXPECT_EQ(totals.filesSearched, c.kept ? 1 : 0);
            EXPECT_EQ(totals.filesWithMatches, c.kept ? 1 : 0);
            EXPECT_EQ(Kept().size(), c.kept ? 1u : 0u);
            EXPECT_EQ(passedOver.Count(PassedOverReason::TextNoRoom), c.kept ? 0 : 1);
        }
    }
}

// Past the file size limit (ulimit -f) a text cannot be kept whole. In a
// program started as the window is, its file is not searched, nothing of
// it is left, and the notice says that limit, not a temporary folder
// without room.
TEST_F(FileSearchTest, TextsPastTheFileSizeLimitAreSaidToBeSo) {
    std::string text;
    while (text.size() < 64 * 1024) text += "a cat\r\n";
    Converter("yes 'a cat' | head -c 65536");
    services.readDocument = [&text](const std::string&, DocumentKind, std::string& out, BoundStop*) {
        out = text;
        return true;
    };
    std::string utf16 = "\xFF\xFE";
    for (const char c : text) utf16 += std::string{c, '\0'};
    const std::string files[] = {tree.Write("p.pdf", "%PDF-1.4"), tree.Write("d.odt", "PK"),
                                 tree.Write("u.txt", utf16)};
    const std::optional<std::string> report =
        lorvane::testsupport::RunUnderFileSizeLimit(16 * 1024, lorvane::platform::IgnoreFileSizeSignal, [&] {
            std::string said;
            for (const std::string& file : files) {
                rows.clear();
                totals = {};
                passedOver.Clear();
                Search(file);
                said += file.substr(file.rfind('/') + 1) + ": " + std::to_string(rows.size()) + " rows, " +
                        std::to_string(totals.filesSearched) + " searched, " + std::to_string(Kept().size()) +
                        " kept; " + passedOver.Text() + "\n";
            }
            return said;
        });
    const std::string said =
        "0 rows, 0 searched, 0 kept; Not searched: 1 file (over the file size limit of this session)\n";
    EXPECT_EQ(report, "p.pdf: " + said + "d.odt: " + said + "u.txt: " + said);
}

// A document or workbook that a reader's bound stopped is searched as far
// as it goes and said to be cut; one stopped before any of its text is said
// not to be searched, and still counts as searched, like a file over the
// size limit.
TEST_F(FileSearchTest, ReadersStoppedAtTheirBoundAreSaid) {
    struct Case {
        BoundStop stop;
        const char* text;
    };
    for (const Case c :
         {Case{BoundStop::None, ""}, Case{BoundStop::AfterText, "Cut at the size limit: 1 document, 1 workbook"},
          Case{BoundStop::BeforeText, "Not searched: 2 files (over the size limit)"}}) {
        SCOPED_TRACE(c.text);
        services.readDocument = [c](const std::string&, DocumentKind, std::string& text, BoundStop* stop) {
            text = "a cat\r\n";
            *stop = c.stop;
            return true;
        };
        services.searchSpreadsheet = [c](const std::string&, SpreadsheetKind, TPcreRegEx&, TMatchRows*,
                                         BoundStop* stop) {
            *stop = c.stop;
            return std::optional<int64_t>(2);
        };
        rows.clear();
        passedOver.Clear();
        totals = {};
        Search(tree.Write("d.odt", "PK"));
        Search(tree.Write("s.ods", "PK"));
        EXPECT_EQ(rows.size(), 2u);
        EXPECT_EQ(totals.filesSearched, 2);
        EXPECT_EQ(passedOver.Text(), c.text);
    }
}

// The 8-bit copy of a UTF-16 file is made a piece at a time: wherever the
// pieces end (inside a surrogate pair, between CR and LF, inside a line or a
// unit), the copy, the count and the room it needs are those of the whole
// text. A NUL ends the counted text, not the copy.
TEST_F(FileSearchTest, Utf16CopyIsTheSameWhereverItsPiecesEnd) {
    struct Case {
        std::u16string text;  // after the byte-order mark
        bool oddByte;         // one byte more at the end
        std::string copy;
    };
    const Case cases[] = {
        {u"cat\r\n"
         u"a \xD83D\xDE00 cat\r\n"
         u"\xD83D"
         u"cat\rcat\n\n\x20AC"
         u"cat",
         false,
         "cat\r\na ? cat\r\n?cat\rcat\n\n\x80"
         "cat"},
        {std::u16string(u"cat\0cat\r\ncat", 12), false, std::string("cat\0cat\r\ncat", 12)},
        {u"\xDE00\xD800\xD800\xDC00 cat\x0401\xD800", true, "??? cat??"},
        {u"", true, ""},
    };
    const size_t pieces[] = {1, 2, 3, 4, 5, 6, 7, 8, 11, 16, size_t{1} << 20};
    for (const char* regex : {"cat", "^cat", "t$"}) {
        TPcreRegEx p = Pattern(regex);
        MatchCounter c(p);
        for (const Case& k : cases) {
            std::string bytes = "\xFF\xFE";
            for (const char16_t u : k.text) {
                bytes += static_cast<char>(u & 0xFF);
                bytes += static_cast<char>(u >> 8);
            }
            if (k.oddByte) bytes += 'x';
            const std::string file = tree.Write("u.txt", bytes);
            const int64_t count = c.CountLines(CutAtNul(k.copy));
            for (const size_t piece : pieces) {
                for (const uint64_t room : {k.copy.size(), k.copy.size() - 1}) {
                    SCOPED_TRACE(std::string(regex) + " " + k.copy + " piece " + std::to_string(piece) + " room " +
                                 std::to_string(room));
                    if (room > k.copy.size()) continue;  // no room below none
                    options.utf16PieceBytes = piece;
                    options.roomAboveReserve = [room](const std::string&) { return std::optional<uint64_t>(room); };
                    rows.clear();
                    totals = {};
                    for (const std::string& name : Kept()) std::filesystem::remove(run.path() + name);
                    FileSearch(options, p, c, services, run, host, context, FileSearchOutput{rows, totals, archives})
                        .SearchFile(file, nullptr);
                    const bool kept = room == k.copy.size();
                    EXPECT_EQ(totals.filesSearched, kept ? 1 : 0);
                    if (kept && count != 0) {
                        ASSERT_EQ(rows.size(), 1u);
                        EXPECT_EQ(rows[0].Matches, count);
                        EXPECT_EQ(rows[0].FileType, "U");
                        EXPECT_EQ(lorvane::testsupport::ReadFile(rows[0].AnsiCopyPath), k.copy);
                    } else {
                        EXPECT_TRUE(rows.empty());
                    }
                    EXPECT_EQ(Kept().size(), rows.size());
                }
            }
        }
    }
}

// A file that says size 0 but holds data, handed out a piece per read (those
// of /proc and /sys), is counted to its end. The test's own /proc/self/maps
// is one: each of its mappings of a marked file is a line, far more lines
// than one read hands out.
TEST_F(FileSearchTest, FilesThatSaySizeZeroAreReadToTheirEnd) {
    const std::string marked = tree.Write("mapsmarker.bin", "x");
    const int fd = ::open(marked.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Each maps its first page: no two are one range, so each is a line.
    const long page = ::sysconf(_SC_PAGESIZE);
    std::vector<void*> maps;
    for (int i = 0; i < 300; ++i) {
        void* at = ::mmap(nullptr, static_cast<size_t>(page), PROT_READ, MAP_PRIVATE, fd, 0);
        ASSERT_NE(at, MAP_FAILED);
        maps.push_back(at);
    }
    ::close(fd);
    struct stat st {};
    ASSERT_EQ(::stat("/proc/self/maps", &st), 0);
    ASSERT_EQ(st.st_size, 0);

    TPcreRegEx marker = Pattern("mapsmarker");
    MatchCounter markerCounter{marker};
    FileSearch files(options, marker, markerCounter, services, run, host, context,
                     FileSearchOutput{rows, totals, archives});
    files.SearchFile("/proc/self/maps", nullptr);
    for (void* at : maps) ::munmap(at, static_cast<size_t>(page));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].Matches, 300);
    EXPECT_EQ(rows[0].FileType, "T");
}
