// The whole search over small trees: validation, kinds, filters, masks,
// listed files, Stop, dates, the converter and the end messages.
#include "app/search/searchengine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/search/matchlist.h"
#include "app/search/searchpattern.h"
#include "app/search/textlines.h"
#include "platform/files/runfolder.h"
#include "tests/support/testsupport.h"

using namespace lorvane::app::search;

namespace {

// One ShowMessage call as the host received it, kept in order so a test can check its kind,
// caption and text.
struct Message {
    MessageKind kind;
    std::string caption;
    std::string text;
};

// The program folder with the converter: the one the environment names, or
// the build's bin/ beside the tests' working folder.
std::string ConverterFolder() {
    const std::string bin = lorvane::testsupport::BinDir();
    // The converter counts as present only if "pdftext" in that folder is executable. Otherwise
    // "../bin/" is returned unchecked, so PdfThroughTheConverter tests for the program again and
    // skips when it is absent.
    if (::access((bin + "pdftext").c_str(), X_OK) == 0) return bin;
    return "../bin/";
}

// A host that records what the engine reports (statuses, messages, start and end calls). Its
// PumpMessages is the one place where a test can act in the middle of a search: stop it at a
// chosen pump, or run code such as a second Search or a file swap.
class TestHost : public SearchHost {
public:
    // SetUp points this at the fixture's engine. Tests that build their own engine repoint it, so
    // that the Stop issued at stopAtPump reaches the engine that is actually searching.
    SearchEngine* engine = nullptr;
    // Never reset between searches, so after two runs it holds the pumps of both.
    // StopAtAPumpEndsTheSearch reads it after only one run.
    int pumps = 0;
    // The default of -1 is never reached, because pumps starts at 0 and only goes up; so no search
    // is stopped unless a test sets this.
    int stopAtPump = -1;
    std::function<void()> onPump;
    std::vector<std::string> statuses;
    std::vector<Message> messages;
    int started = 0;
    int ending = 0;

    void PumpMessages() override {
        ++pumps;
        // Stop is called while Search is still on the stack. The engine has to notice it after
        // this pump returns, which is what the stop tests check.
        if (pumps == stopAtPump) engine->Stop();
        // Runs after the stop check on every pump. Tests that want it only once clear it from
        // inside the callback.
        if (onPump) onPump();
    }
    void ShowStatus(const std::string& text) override { statuses.push_back(text); }
    void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override {
        messages.push_back({kind, caption, text});
    }
    // Counts only requests that pass validation. ValidationMessagesStopBeforeAnything ends with 1
    // after one good search and seven refused ones.
    void SearchStarting(const SearchRequest&) override { ++started; }
    void SearchEnding() override { ++ending; }
};

// The members are built in declaration order, and that order matters: run is made from
// tempParent's path, and engine from run. Moving tempParent below run, or run below engine, would
// hand them a path or folder that does not exist yet.
class EngineTest : public ::testing::Test {
protected:
    lorvane::testsupport::TempDir tree;
    lorvane::testsupport::TempDir tempParent;
    lorvane::platform::RunFolder run{tempParent.path()};
    SearchEngine engine{run, lorvane::testsupport::BinDir()};
    TestHost host;

    void SetUp() override {
        host.engine = &engine;
        // This format produces FileDate strings such as "1975/05/01  12:00", as checked in
        // DateRangeIsExclusiveAndOpenWhenBlank.
        engine.SetDateTimeFormat("yyyy/mm/dd  h:mm");
    }

    // Only the folder and the text are set; every other field keeps SearchRequest's default, and
    // each test changes just the fields it is about.
    SearchRequest Request(const std::string& text) {
        SearchRequest r;
        r.folder = tree.path();
        r.searchText = text;
        return r;
    }

    SearchOutcome Run(const SearchRequest& r) { return engine.Search(r, host); }

    // Looks rows up by file name only and returns the first hit, or nullptr when there is none.
    // Two rows with the same name in different folders can't be told apart here.
    const TResultRow* RowNamed(const std::string& name) {
        for (const TResultRow& row : engine.Rows()) {
            if (row.FileName == name) return &row;
        }
        return nullptr;
    }

    // Reads the fields as local time. tm_isdst = -1 lets mktime decide whether daylight saving
    // applies. For example, 2020-03-01 00:00:00 becomes tm_year 120, tm_mon 2, tm_mday 1.
    static void SetTime(const std::string& path, int year, int month, int day, int hour, int minute, int second) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = minute;
        tm.tm_sec = second;
        tm.tm_isdst = -1;
        const std::time_t t = std::mktime(&tm);
        // The first entry is the access time and the second the modification time; both get the
        // same second, with zero microseconds.
        struct timeval tv[2] = {{t, 0}, {t, 0}};
        ASSERT_EQ(::utimes(path.c_str(), tv), 0);
    }
};

TEST_F(EngineTest, ValidationMessagesStopBeforeAnything) {
    tree.Write("a.txt", "abc");
    // This successful search first leaves one row and a compiled pattern, so that each refused
    // request below can be shown to leave both untouched.
    ASSERT_EQ(Run(Request("abc")), SearchOutcome::Found);
    const std::string previous = engine.PcreRegEx1().RegEx();

    // change alters one field of an otherwise valid request. rawAfter is what RawSearchText
    // reports afterwards, which is the refused request's text, not the previous search's "abc".
    struct Case {
        std::function<void(SearchRequest&)> change;
        std::string caption;
        std::string prefix;
        std::string rawAfter;
    } cases[] = {
        {[](SearchRequest& r) {
             // With no folder, the message names selectedNodeText, not a path.
             r.folder.clear();
             r.selectedNodeText = "Desktop";
         },
         "Error", "A directory must be selected - You cannot select Desktop", "abc"},
        {[this](SearchRequest& r) {
             // A folder that no longer exists is refused with the same message as no folder at
             // all.
             r.folder = tree / "gone/";
             r.selectedNodeText = "gone";
         },
         "Error", "A directory must be selected - You cannot select gone", "abc"},
        {[](SearchRequest& r) {
             // An empty file specification is refused even though a search text is given.
             r.fileSpec.clear();
             r.searchText = "x1";
         },
         "Error", kSpecAndTextMessage, "x1"},
        {[](SearchRequest& r) { r.searchText.clear(); }, "Error", kSpecAndTextMessage, ""},
        {[](SearchRequest& r) { r.searchText = ".*"; }, "Error",
         "Regular expression error:\nSearch pattern cannot consist only of \".*\"\nunless you check the Literal option",
         ".*"},
        // The pattern is compiled once the dates have been read.
        {[](SearchRequest& r) {
             // The unreadable date is cleared here, so validation gets past the date check and
             // reaches the compile of a pattern with an unclosed group.
             r.searchText = "ab(c";
             r.unreadableDate.clear();
         },
         "Lorvane", "TPcreRegEx.Compile() - Error in regex at offset 4: ", "ab(c"},
        {[](SearchRequest& r) { r.searchText = "x2"; }, "Lorvane", "'13/45/2009' is not a valid date", "x2"},
    };
    // Every case starts from a date range with an unreadable date. A case whose own message
    // appears therefore shows that its check runs before the date check; only the last case
    // reaches the date.
    for (Case& c : cases) {
        SearchRequest r = Request("abc");
        // A date that cannot be read is refused after every other check.
        r.dateRange = true;
        r.unreadableDate = "13/45/2009";
        c.change(r);
        host.messages.clear();
        EXPECT_EQ(Run(r), SearchOutcome::NotStarted) << c.prefix;
        ASSERT_EQ(host.messages.size(), 1u);
        EXPECT_EQ(host.messages[0].kind, MessageKind::Error);
        EXPECT_EQ(host.messages[0].caption, c.caption);
        // rfind(prefix, 0) == 0 means the text starts with the prefix; the compile error has more
        // text after it.
        EXPECT_EQ(host.messages[0].text.rfind(c.prefix, 0), 0u) << host.messages[0].text;
        EXPECT_EQ(engine.RawSearchText(), c.rawAfter);
        // The previous results and their compiled pattern stay.
        EXPECT_EQ(engine.Rows().size(), 1u);
        EXPECT_EQ(engine.PcreRegEx1().RegEx(), previous);
        EXPECT_TRUE(engine.PcreRegEx1().Compiled());
    }
    EXPECT_EQ(host.started, 1);
}

TEST_F(EngineTest, KindsCountsAndRows) {
    // Five matches: the text splits on CR LF, lone CR and LF alike, and the "cat" inside "xcat"
    // also counts (1 + 2 + 1 + 1).
    tree.Write("lines.txt", "cat\r\ncat cat\rxcat\ncat");
    // Counted as text with one match, so only the part before the NUL is searched: "cat" comes
    // after 2100 'a' bytes, and the two after the NUL are not counted.
    tree.Write("nul.txt", std::string(2100, 'a') + std::string("cat\0cat cat", 11));
    tree.Write("empty.txt", "");
    tree.Write("vt.txt", "cat\vcat");
    // The literals are split wherever a hex escape is followed by a hex-digit letter ("\xFE" then
    // "c", "\xCF" then "cat"), so the escape can't absorb it. The explicit lengths keep the
    // embedded NULs: 2 + 12 + 6 = 20 bytes here, and 1 + 4 + 5 + 3 = 13 for wp.wpd.
    tree.Write("wide.txt", std::string("\xFF\xFE"
                                       "c\0a\0t\0\r\0\n\0c\0"
                                       "a\0t\0\xE9\0",
                                       20));
    tree.Write("nobom.txt", std::string("c\0a\0t\0", 6));
    tree.Write("word.doc", std::string("ca\0t cat", 8));
    tree.Write("wp.wpd", std::string("\xFF"
                                     "WPC\0"
                                     "ca\x80t\xCF"
                                     "cat",
                                     13));
    ASSERT_EQ(Run(Request("cat")), SearchOutcome::Found);

    struct Expect {
        const char* name;
        const char* count;
        const char* type;
    } expected[] = {
        {"lines.txt", "5", "T"}, {"nul.txt", "1", "T"},  {"vt.txt", "2", "B"},
        {"wide.txt", "2", "U"},  {"word.doc", "1", "B"}, {"wp.wpd", "1", "B"},
    };
    for (const Expect& e : expected) {
        const TResultRow* row = RowNamed(e.name);
        ASSERT_NE(row, nullptr) << e.name;
        EXPECT_EQ(row->NumMatches, e.count) << e.name;
        EXPECT_EQ(row->FileType, e.type) << e.name;
        EXPECT_EQ(row->Directory, tree.path());
    }
    EXPECT_EQ(RowNamed("empty.txt"), nullptr);
    EXPECT_EQ(RowNamed("nobom.txt"), nullptr);  // binary: c NUL a NUL t NUL
    // Eight files are searched, empty.txt and nobom.txt included. Together they give 5 + 1 + 2 + 2
    // + 1 + 1 = 12 matches in six files.
    EXPECT_EQ(engine.FilesSearched(), 8);
    EXPECT_EQ(engine.FilesWithMatches(), 6);
    EXPECT_EQ(engine.TotalMatches(), 12);

    const TResultRow* wide = RowNamed("wide.txt");
    // The size is right-aligned in ten columns: eight spaces, then "20".
    EXPECT_EQ(wide->FileSize, "        20");
    ASSERT_FALSE(wide->AnsiCopyPath.empty());
    EXPECT_EQ(wide->AnsiCopyPath.rfind(run.path() + "UNI", 0), 0u);
    // The copy drops the byte-order mark and the UTF-16 zero bytes; U+00E9 becomes the single
    // code-page byte E9.
    EXPECT_EQ(lorvane::testsupport::ReadFile(wide->AnsiCopyPath), "cat\r\ncat\xE9");
    EXPECT_EQ(engine.Summary().rfind(" Found 12 matches in 6 files of 8 searched - elapsed time ", 0), 0u);
    EXPECT_TRUE(engine.Rows()[0].PdfTextPath.empty());
    // A NUL-marked pattern does not cross the NUL of the .doc: it became byte 1.
    SearchRequest r = Request("ca\\x01t");
    // Only the .doc matches. The NULs in the text and UTF-16 files don't produce this sequence.
    ASSERT_EQ(Run(r), SearchOutcome::Found);
    ASSERT_EQ(engine.Rows().size(), 1u);
    EXPECT_EQ(engine.Rows()[0].FileName, "word.doc");
    // In a WordPerfect file the bytes 80 and CF are blanks.
    ASSERT_EQ(Run(Request("ca t cat")), SearchOutcome::Found);
    ASSERT_EQ(engine.Rows().size(), 1u);
    EXPECT_EQ(engine.Rows()[0].FileName, "wp.wpd");
}

// None of d.docx, s.xls and p.pdf is a real file of its kind. This tests how readers that fail are
// counted.
TEST_F(EngineTest, TypeFiltersAndFailingReaders) {
    tree.Write("a.txt", "cat");
    tree.Write("u.txt", std::string("\xFF\xFE"
                                    "c\0a\0t\0",
                                    8));
    tree.Write("b.bin", std::string("cat\0", 4));
    tree.Write("d.docx", "cat");
    tree.Write("s.xls", "cat");
    tree.Write("p.pdf", "cat");

    struct Case {
        bool text;
        bool binary;
        int searched;
    } cases[] = {
        // Documents and PDFs count without a row; spreadsheets that do not load do not count.
        {true, true, 5},
        {false, true, 3},
        {true, false, 2},
    };
    // With six files: both kinds give 5, because the spreadsheet is left out. Binary only gives 3
    // (b.bin, d.docx, p.pdf), so documents and PDFs count as binary. Text only gives 2 (a.txt and
    // the UTF-16 u.txt).
    for (const Case& c : cases) {
        SearchRequest r = Request("cat");
        r.textFiles = c.text;
        r.binaryFiles = c.binary;
        Run(r);
        EXPECT_EQ(engine.FilesSearched(), c.searched) << c.text << c.binary;
        for (const TResultRow& row : engine.Rows()) EXPECT_NE(row.FileName, "d.docx");
    }
    // Nothing of a file without a row is left in the temporary folder.
    for (const auto& entry : std::filesystem::directory_iterator(run.path())) {
        const std::string name = entry.path().filename().string();
        // DX and PDF are the prefixes of the temporary text files for documents and PDFs. None may
        // stay for a file that produced no row.
        EXPECT_NE(name.rfind("DX", 0), 0u) << name;
        EXPECT_NE(name.rfind("PDF", 0), 0u) << name;
    }
}

TEST_F(EngineTest, ReadersFromServicesAreUsed) {
    SearchServices services;
    // The document reader returns text only for Odt. The spreadsheet search reports 4 matches
    // whatever the file holds, so both rows come from the services and not from the files'
    // contents.
    services.readDocument = [](const std::string&, DocumentKind kind, std::string& text, BoundStop*) {
        text = kind == DocumentKind::Odt ? "one cat\r\ntwo cat\r\n" : "";
        return kind == DocumentKind::Odt;
    };
    services.searchSpreadsheet = [](const std::string&, SpreadsheetKind, TPcreRegEx&, TMatchRows*, BoundStop*) {
        return std::optional<int64_t>(4);
    };
    SearchEngine withReaders(run, lorvane::testsupport::BinDir(), services);
    tree.Write("d.odt", "xxxx");
    tree.Write("s.ods", "xx");
    ASSERT_EQ(withReaders.Search(Request("cat"), host), SearchOutcome::Found);
    ASSERT_EQ(withReaders.Rows().size(), 2u);
    const TResultRow& doc = withReaders.Rows()[0];
    EXPECT_EQ(doc.FileName, "d.odt");
    EXPECT_EQ(doc.NumMatches, "2");
    // The size is that of d.odt on disk ("xxxx", 4 bytes), not of the 18-byte text the reader
    // returned. That text is what DocTextPath holds.
    EXPECT_EQ(doc.FileSize, "         4");
    EXPECT_EQ(lorvane::testsupport::ReadFile(doc.DocTextPath), "one cat\r\ntwo cat\r\n");
    EXPECT_EQ(withReaders.Rows()[1].NumMatches, "4");
    EXPECT_EQ(withReaders.Rows()[1].FileType, "B");
}

TEST_F(EngineTest, FileSpecificationsExcludesAndSubfolders) {
    tree.Write("A.TXT", "cat");
    tree.Write("b.doc", "cat");
    tree.Write("c.bak", "cat");
    tree.Write("my file.log", "cat");
    tree.Write("sub/d.txt", "cat");

    struct Case {
        const char* spec;
        const char* exclude;
        bool subdirs;
        std::vector<std::string> rows;
    } cases[] = {
        {"*.txt,*.*", "", false, {"A.TXT", "b.doc", "c.bak", "my file.log"}},
        {"*.TXT,A*", "", false, {"A.TXT", "A.TXT"}},
        {"*.txt , *.doc", "", true, {"A.TXT", "d.txt", "b.doc"}},
        {"*.*", "*.bak, my file.log", false, {"A.TXT", "b.doc"}},
        {"*.*", "*.TXT", true, {"b.doc", "c.bak", "my file.log"}},
    };
    for (const Case& c : cases) {
        SearchRequest r = Request("cat");
        r.fileSpec = c.spec;
        r.exclude = c.exclude;
        r.includeSubdirs = c.subdirs;
        Run(r);
        std::vector<std::string> names;
        for (const TResultRow& row : engine.Rows()) names.push_back(row.FileName);
        EXPECT_EQ(names, c.rows) << c.spec << " / " << c.exclude;
        // Each file holds one "cat", so the total equals the row count, and a file listed twice
        // counts twice.
        EXPECT_EQ(engine.TotalMatches(), static_cast<int64_t>(c.rows.size()));
    }
}

TEST_F(EngineTest, ListedFilesAreMatchedByExactName) {
    tree.Write("a*.txt", "cat dog");
    tree.Write("ab.txt", "cat dog");
    tree.Write("AB.TXT", "dog");
    tree.Write("sub/ab.txt", "dog");
    SearchRequest first = Request("cat");
    ASSERT_EQ(Run(first), SearchOutcome::Found);
    ASSERT_EQ(engine.Rows().size(), 2u);

    SearchRequest listed = Request("dog");
    listed.fileSpec.clear();
    listed.exclude = "*.txt";  // not applied in this mode
    // Names from the listed rows are matched exactly in every folder walked. "a*.txt" is not a
    // wildcard here, the case-different AB.TXT is not matched, and sub/ab.txt is found through the
    // subfolder walk.
    listed.searchListedOnly = true;
    listed.includeSubdirs = true;
    listed.listedRows = engine.Rows();
    ASSERT_EQ(Run(listed), SearchOutcome::Found);
    std::vector<std::string> paths;
    for (const TResultRow& row : engine.Rows()) paths.push_back(row.Directory + row.FileName);
    EXPECT_EQ(paths, (std::vector<std::string>{tree / "a*.txt", tree / "ab.txt", tree / "sub/ab.txt"}));
}

TEST_F(EngineTest, StopAtAPumpEndsTheSearch) {
    tree.Write("a.txt", "cat");
    tree.Write("b.txt", "cat");
    tree.Write("c.txt", "cat");
    tree.Write("sub/d.txt", "cat");
    // Pumps: 1 the start folder, 2 a.txt, 3 b.txt (stop), 4 c.txt.
    host.stopAtPump = 3;
    SearchRequest r = Request("cat");
    r.includeSubdirs = true;
    r.fileSpec = "*.txt,*.TXT";
    ASSERT_EQ(Run(r), SearchOutcome::Found);
    EXPECT_EQ(engine.FilesSearched(), 1);
    EXPECT_EQ(engine.Rows().size(), 1u);
    EXPECT_EQ(engine.Summary(), " Found 1 match in 1 file of 1 searched - search canceled");
    // The second walk also ends at its first file; the folder's remaining
    // files are still reported (and pump) but not searched.
    EXPECT_EQ(host.pumps, 10);
    // The next search starts afresh.
    host.stopAtPump = -1;
    ASSERT_EQ(Run(r), SearchOutcome::Found);
    // Four files under two masks, both matching every file regardless of case, give 4 × 2 = 8
    // searched files once nothing stops the run.
    EXPECT_EQ(engine.FilesSearched(), 8);
}

TEST_F(EngineTest, SecondSearchWhileRunningIsIgnored) {
    tree.Write("a.txt", "cat");
    SearchOutcome inner = SearchOutcome::Found;
    // The callback clears itself before it calls Search, so the inner call's own pumps can't start
    // a third search.
    host.onPump = [&] {
        host.onPump = nullptr;
        inner = engine.Search(Request("cat"), host);
    };
    EXPECT_EQ(Run(Request("cat")), SearchOutcome::Found);
    EXPECT_EQ(inner, SearchOutcome::Ignored);
    // The refused inner call leaves the outer search's state alone, and the engine reports idle
    // only after the outer search returns.
    EXPECT_FALSE(engine.Searching());
}

TEST_F(EngineTest, EndMessages) {
    // The tree is still empty, so no file is found at all. That is a different outcome from files
    // without matches.
    EXPECT_EQ(Run(Request("cat")), SearchOutcome::NoFiles);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].caption, "Message");
    EXPECT_EQ(host.messages[0].text, "No files found");
    EXPECT_EQ(host.messages[0].kind, MessageKind::Information);
    tree.Write("a.txt", "dog");
    host.messages.clear();
    EXPECT_EQ(Run(Request("cat")), SearchOutcome::NoMatches);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].text, "No matches found");
    // SearchEnding runs for both endings, NoFiles and NoMatches alike.
    EXPECT_EQ(host.ending, 2);
    EXPECT_EQ(host.statuses.back().rfind(" Found 0 matches in 0 files of 1 searched", 0), 0u);
}

TEST_F(EngineTest, ArchivesAreQueuedOrPassedOver) {
    tree.Write("good.zip", "PK\x03\x04 cat");
    tree.Write("bad.zip", "cat");
    tree.Write("a.RAR", "Rar! cat");
    tree.Write("c.cab", "MSCF cat");
    tree.Write("t.txt", "cat");
    SearchRequest r = Request("cat");
    r.fileSpec = "*.txt";
    Run(r);
    // Archives that are only queued don't count as searched files, with or without searchArchives.
    // The one file counted is t.txt.
    EXPECT_EQ(engine.FilesSearched(), 1);
    // bad.zip's content doesn't begin the way the other archives' does, and it is left out of the
    // list.
    EXPECT_TRUE(engine.ArchiveList().empty());
    r.searchArchives = true;
    Run(r);
    EXPECT_EQ(engine.FilesSearched(), 1);
    // One walk per added mask: *.ZIP, then *.RAR, then *.CAB.
    EXPECT_EQ(engine.ArchiveList(), (std::vector<std::string>{tree / "good.zip", tree / "a.RAR", tree / "c.cab"}));
}

TEST_F(EngineTest, ArchivePhaseWalksEachExtractionFolder) {
    SearchServices services;
    std::vector<ArchiveKind> kinds;
    // The fake extractor writes one member at the top and one in a subfolder, so the test shows
    // which walks reach which member.
    services.extractArchive = [&kinds](const ArchiveJob& job, SearchHost&) {
        kinds.push_back(job.kind);
        lorvane::testsupport::WriteFile(job.extractDir + "m.txt", "cat cat");
        std::filesystem::create_directories(job.extractDir + "in");
        lorvane::testsupport::WriteFile(job.extractDir + "in/n.txt", "cat");
    };
    SearchEngine withArchives(run, lorvane::testsupport::BinDir(), services);
    tree.Write("x.zip", "PK cat");
    SearchRequest r = Request("cat");
    r.fileSpec = "*.*,*.txt";
    r.searchArchives = true;
    ASSERT_EQ(withArchives.Search(r, host), SearchOutcome::Found);
    // Subfolders are off, so in/n.txt is never reached and m.txt appears once per mask.
    ASSERT_EQ(withArchives.Rows().size(), 2u);  // walked with "*.*" and with *.TXT
    const TResultRow& row = withArchives.Rows()[0];
    // A member's row names the archive as its directory and the member separately.
    EXPECT_EQ(row.Directory, tree / "x.zip");
    EXPECT_EQ(row.MemberName, "m.txt");
    EXPECT_EQ(row.NumMatches, "2");
    EXPECT_EQ(withArchives.ExtractFolders().size(), 1u);
    // The engine stays in the archive phase after the search returns, until the next ordinary
    // search below.
    EXPECT_TRUE(withArchives.InArchivePhase());
    const std::string folder = withArchives.ExtractFolders()[0];
    // The next ordinary search removes the extraction folders.
    tree.Write("y.txt", "cat");
    r.searchArchives = false;
    withArchives.Search(r, host);
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_TRUE(withArchives.ExtractFolders().empty());
}

// Each archive may take half of the room above the reserve as it stands when
// its turn begins, the last one all of it; once an archive's walks are done
// its members that gave no row are deleted, before the next archive.
TEST_F(EngineTest, EachArchiveTakesItsShareAndKeepsOnlyMembersWithARow) {
    SearchServices services;
    // The reported room is always 1000. The "half" rule therefore gives 1000 / 2 = 500 to a.zip
    // and b.zip, and the last archive, c.zip, gets all 1000.
    services.roomAboveReserve = [](const std::string&) { return std::optional<uint64_t>(1000); };
    std::vector<uint64_t> shares;
    std::vector<std::string> folders;
    services.extractArchive = [&](const ArchiveJob& job, SearchHost&) {
        // Each time after the first, this checks that the previous archive has already been pruned
        // before the next extraction starts.
        if (!folders.empty()) {
            EXPECT_FALSE(std::filesystem::exists(folders.back() + "miss.txt"));
            EXPECT_TRUE(std::filesystem::exists(folders.back() + "hit.txt"));
        }
        shares.push_back(job.roomShare);
        folders.push_back(job.extractDir);
        ASSERT_TRUE(job.roomAt);
        EXPECT_EQ(job.roomAt(job.extractDir), std::optional<uint64_t>(1000));
        lorvane::testsupport::WriteFile(job.extractDir + "hit.txt", "cat");
        lorvane::testsupport::WriteFile(job.extractDir + "miss.txt", "dog");
        lorvane::testsupport::WriteFile(job.extractDir + "other.doc", "cat");
        std::filesystem::create_directories(job.extractDir + "in");
        lorvane::testsupport::WriteFile(job.extractDir + "in/deep.txt", "cat");
        lorvane::testsupport::WriteFile(job.extractDir + "in/deepmiss.txt", "dog");
    };
    SearchEngine withArchives(run, lorvane::testsupport::BinDir(), services);
    for (const char* name : {"a.zip", "b.zip", "c.zip"}) tree.Write(name, "PK cat");
    SearchRequest r = Request("cat");
    r.fileSpec = "*.txt";
    r.searchArchives = true;
    r.includeSubdirs = true;
    ASSERT_EQ(withArchives.Search(r, host), SearchOutcome::Found);
    EXPECT_EQ(shares, (std::vector<uint64_t>{500, 500, 1000}));
    ASSERT_EQ(folders.size(), 3u);
    for (const std::string& folder : folders) {
        SCOPED_TRACE(folder);
        EXPECT_TRUE(std::filesystem::exists(folder + "hit.txt"));
        EXPECT_TRUE(std::filesystem::exists(folder + "in/deep.txt"));
        EXPECT_FALSE(std::filesystem::exists(folder + "miss.txt"));
        // other.doc doesn't match "*.txt", so it got no row and is deleted like the members
        // without matches.
        EXPECT_FALSE(std::filesystem::exists(folder + "other.doc"));
        EXPECT_FALSE(std::filesystem::exists(folder + "in/deepmiss.txt"));
    }
}

TEST_F(EngineTest, DateRangeIsExclusiveAndOpenWhenBlank) {
    const std::string early = tree.Write("early.txt", "cat");
    const std::string first = tree.Write("first.txt", "cat");
    const std::string inside = tree.Write("inside.txt", "cat");
    const std::string last = tree.Write("last.txt", "cat");
    const std::string future = tree.Write("future.txt", "cat");
    SetTime(early, 1975, 5, 1, 12, 0, 0);
    SetTime(first, 2020, 3, 1, 0, 0, 0);
    SetTime(inside, 2020, 3, 1, 0, 0, 1);
    SetTime(last, 2020, 3, 31, 23, 59, 59);
    SetTime(future, 2050, 1, 1, 0, 0, 0);

    auto names = [this] {
        std::vector<std::string> n;
        for (const TResultRow& row : engine.Rows()) n.push_back(row.FileName);
        return n;
    };
    SearchRequest r = Request("cat");
    r.dateRange = true;
    // Both bounds are exclusive. first.txt at exactly 2020-03-01 00:00:00 is out, inside.txt one
    // second later is in, and last.txt at 23:59:59 on the 31st is out as well.
    r.fromDate = CalendarDate{2020, 3, 1};
    r.toDate = CalendarDate{2020, 3, 31};
    Run(r);
    EXPECT_EQ(names(), (std::vector<std::string>{"inside.txt"}));
    // With no end date, everything after the start matches, future.txt included. first.txt is
    // still out because the start stays exclusive.
    r.toDate.reset();
    Run(r);
    EXPECT_EQ(names(), (std::vector<std::string>{"future.txt", "inside.txt", "last.txt"}));
    r.fromDate.reset();
    // Only the start is now open, and the 1975 file alone lies before 2000-01-01.
    r.toDate = CalendarDate{2000, 1, 1};
    Run(r);
    EXPECT_EQ(names(), (std::vector<std::string>{"early.txt"}));
    EXPECT_EQ(engine.Rows()[0].FileDate, "1975/05/01  12:00");
}

TEST_F(EngineTest, PdfThroughTheConverter) {
    const std::string programs = ConverterFolder();
    if (::access((programs + "pdftext").c_str(), X_OK) != 0) GTEST_SKIP() << "no pdftext";
    SearchEngine withConverter(run, programs);
    // A small one-page PDF; the converter repairs its cross-reference table.
    const std::string pdf =
        "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
        "2 0 obj<</Type/Pages/Kids[3 0 R]/Count 1>>endobj\n"
        "3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[0 0 300 200]/Resources<</Font<</F1 4 0 R>>>>/Contents 5 0 R>>endobj\n"
        "4 0 obj<</Type/Font/Subtype/Type1/BaseFont/Helvetica/Encoding/WinAnsiEncoding>>endobj\n"
        "5 0 obj<</Length 60>>stream\nBT /F1 12 Tf 20 100 Td (Caf\\351 cat   ) Tj ET\nendstream\nendobj\n"
        "trailer<</Root 1 0 R>>\n%%EOF\n";
    tree.Write("doc.pdf", pdf);
    ASSERT_EQ(withConverter.Search(Request("caf\xC3\xA9 cat"), host), SearchOutcome::Found);
    ASSERT_EQ(withConverter.Rows().size(), 1u);
    const TResultRow& row = withConverter.Rows()[0];
    EXPECT_EQ(row.FileType, "B");
    // Size is the PDF's own byte count, not that of the converted text.
    EXPECT_EQ(row.Size, static_cast<int64_t>(pdf.size()));
    EXPECT_EQ(row.PdfTextPath.rfind(run.path() + "PDF", 0), 0u);
    // Converted to the code page for the match display and the viewer.
    EXPECT_NE(lorvane::testsupport::ReadFile(row.PdfTextPath).find("Caf\xE9 cat"), std::string::npos);
}

TEST_F(EngineTest, StopEndsARunningConverter) {
    lorvane::testsupport::TempDir programs;
    // This converter prints a match and then sleeps. Pumps keep coming while the engine waits on
    // it, so the stop at pump 10 lands during the conversion.
    const std::string slow = programs.Write("pdftext", "#!/bin/sh\necho cat\nexec sleep 30\n");
    ASSERT_EQ(::chmod(slow.c_str(), 0700), 0);
    SearchEngine slowEngine(run, programs.path());
    host.engine = &slowEngine;
    host.stopAtPump = 10;
    tree.Write("a.pdf", "x");
    tree.Write("b.pdf", "x");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(slowEngine.Search(Request("cat"), host), SearchOutcome::NoMatches);
    // Finishing well under the 30-second sleep shows the converter was ended, not waited out. The
    // "cat" it had printed before the stop gives no match.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(slowEngine.FilesSearched(), 1);
    EXPECT_EQ(slowEngine.Summary(), " Found 0 matches in 0 files of 1 searched - search canceled");
    for (const auto& entry : std::filesystem::directory_iterator(run.path())) {
        EXPECT_NE(entry.path().filename().string().rfind("PDF", 0), 0u);
    }
}

// The converter reads the PDF the search opened, so a FIFO put in a PDF's
// place after the walk is refused before a converter could wait on it.
TEST_F(EngineTest, TheConverterReadsTheFileTheSearchOpened) {
    lorvane::testsupport::TempDir programs;
    // This converter copies its fifth argument to its output, so it reads exactly the file it is
    // given.
    const std::string copy = programs.Write("pdftext", "#!/bin/sh\nexec cat \"$5\"\n");
    ASSERT_EQ(::chmod(copy.c_str(), 0700), 0);
    SearchEngine copyEngine(run, programs.path());
    host.engine = &copyEngine;
    tree.Write("a.pdf", "needle");
    const std::string swapped = tree.Write("b.pdf", "needle");
    host.onPump = [&] {
        if (host.statuses.empty() || host.statuses.back() != " Searching " + tree / "a.pdf") return;
        // Swapping only while b.pdf is still a regular file makes the swap happen once.
        if (!std::filesystem::is_regular_file(swapped)) return;
        ASSERT_EQ(::unlink(swapped.c_str()), 0);
        ASSERT_EQ(::mkfifo(swapped.c_str(), 0600), 0);
    };
    SearchOutcome outcome = SearchOutcome::NotStarted;
    EXPECT_TRUE(lorvane::testsupport::FinishesWithoutBlocking(
        swapped, [&] { outcome = copyEngine.Search(Request("needle"), host); }));
    EXPECT_EQ(outcome, SearchOutcome::Found);
    ASSERT_EQ(copyEngine.Rows().size(), 1u);
    EXPECT_EQ(copyEngine.Rows()[0].FileName, "a.pdf");
}

TEST_F(EngineTest, OversizedFilesArePassedOver) {
    // Sparse files over the limit of one file, of each kind read whole; a
    // converter that leaves a mark shows whether the PDF was handed to it.
    lorvane::testsupport::TempDir programs;
    const std::string converted = programs / "converted";
    // This converter writes a match into its sixth argument and leaves a file behind. If that file
    // exists afterwards, the PDF was handed to it.
    const std::string marker = programs.Write("pdftext", "#!/bin/sh\necho cat > \"$6\"\ntouch " + converted + "\n");
    ASSERT_EQ(::chmod(marker.c_str(), 0700), 0);
    SearchEngine withConverter(run, programs.path());
    host.engine = &withConverter;
    for (const char* name : {"huge.bin", "huge.txt", "huge.pdf"}) {
        const std::string huge = tree / name;
        const int fd = ::open(huge.c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, "cat", 3, 0), 3);
        // The size is 1 GiB + 10 bytes = 1,073,741,834. Only the first 3 bytes are written; the
        // rest is a hole.
        ASSERT_EQ(::ftruncate(fd, (int64_t{1} << 30) + 10), 0);  // sparse
        ::close(fd);
    }
    tree.Write("small.txt", "cat");
    // Large, but within the limit: read whole, as a binary file is.
    const std::string large = tree / "large.bin";
    const int fd = ::open(large.c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    // Writing at 65 MiB (68,157,440) makes a file of 68,157,443 bytes, mostly a hole, that is
    // still read and matched.
    ASSERT_EQ(::pwrite(fd, "cat", 3, int64_t{65} << 20), 3);
    ::close(fd);
    ASSERT_EQ(withConverter.Search(Request("cat"), host), SearchOutcome::Found);
    // The three oversized files count as searched and as passed over, next to large.bin and
    // small.txt: 3 + 2 = 5.
    EXPECT_EQ(withConverter.FilesSearched(), 5);
    ASSERT_EQ(withConverter.Rows().size(), 2u);
    EXPECT_EQ(withConverter.Rows()[0].FileName, "large.bin");
    EXPECT_EQ(withConverter.Rows()[1].FileName, "small.txt");
    EXPECT_EQ(withConverter.PassedOver().Count(PassedOverReason::FileTooLarge), 3);
    EXPECT_FALSE(std::filesystem::exists(converted));
}

// Text is counted a piece at a time: lines, CR LF pairs and matches that
// straddle a read, and a NUL byte after the first read, count as in the
// whole text, in the search and in its match list alike.
TEST_F(EngineTest, TextCountedInPiecesAsAWhole) {
    // 5 MiB = 5,242,880 bytes of '.', with a newline at every 64th byte (63, 127, …), so most
    // lines are 64 bytes long.
    std::string text(5u << 20, '.');
    for (size_t at = 63; at < text.size(); at += 64) text[at] = '\n';
    // Around every multiple of 4 KiB, so around every read whatever its size
    // (a power of two), one of four ways to cross it.
    for (size_t m = 4096; m + 4 < text.size(); m += 4096) {
        // Adding the MiB index to the 4 KiB index rotates the four cases every MiB. For example, m
        // = 4096 gives 1 (CR LF), 8192 gives 2, 12288 gives 3, and 16384 gives 0. At m = 1 MiB the
        // sum is 1 + 256, so case 1 again.
        switch (((m >> 20) + (m >> 12)) % 4) {
            case 0: text.replace(m - 1, 3, "cat"); break;         // a match across it
            case 1: text.replace(m - 4, 8, "cat\r\ncat"); break;  // a CR LF across it
            case 2: text.replace(m - 4, 7, "cat\rcat"); break;    // a CR last before it
            default: text.replace(m - 3, 4, "cat\n"); break;      // a match ends at it
        }
    }
    std::string withNul = text;
    // The NUL sits at 2.5 MiB (2,621,440). The expected count for nul.txt is taken from CutAtNul's
    // result, and the ASSERT_GT below guarantees it is above zero.
    withNul[(5u << 20) / 2] = '\0';
    tree.Write("whole.txt", text);
    tree.Write("nul.txt", withNul);
    const auto cats = [](std::string_view t) {
        int64_t n = 0;
        // Counts non-overlapping "cat" by stepping past each hit, the same count a single pattern
        // search gives here.
        for (size_t at = t.find("cat"); at != std::string_view::npos; at = t.find("cat", at + 3)) ++n;
        return n;
    };
    const int64_t expected[] = {cats(text), cats(CutAtNul(withNul))};
    ASSERT_GT(expected[1], 0);
    // Every "cat" in the text is preceded by '.', CR, LF or a file start, never by a word
    // character. So "\bca+t" and "[bc]at" find exactly the plain "cat" hits, and one table of
    // expected counts serves all three patterns.
    for (const char* pattern : {"cat", "\\bca+t", "[bc]at"}) {
        SCOPED_TRACE(pattern);
        SearchRequest r = Request(pattern);
        r.literal = std::string(pattern) == "cat";
        ASSERT_EQ(Run(r), SearchOutcome::Found);
        int i = 0;
        for (const char* name : {"whole.txt", "nul.txt"}) {
            const TResultRow* row = RowNamed(name);
            ASSERT_NE(row, nullptr) << name;
            EXPECT_EQ(row->Matches, expected[i]) << name;
            TMatchRows rows;
            // The match list is built again from the file through the engine's compiled pattern,
            // and must reach the same count as the search did.
            EXPECT_EQ(BuildMatchRows(*row, engine.PcreRegEx1(), {}, {}, rows), expected[i]) << name;
            ++i;
        }
    }
}

}  // namespace
