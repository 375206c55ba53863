// The archive phase with the real components: members of every kind of
// archive are found and listed under their archive, passwords are asked
// with the window's texts, and the user sees at most one box per archive.
#include <gtest/gtest.h>
#include <unistd.h>

#include <sys/time.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/adapters/archivecomponents.h"
#include "app/adapters/archiveprompts.h"
#include "app/search/searchengine.h"
#include "archives/layers/cablibrary.h"
#include "platform/files/filesizesignal.h"
#include "platform/files/runfolder.h"
#include "tests/archives/cab/cabwriter.h"
#include "tests/archives/rar/rarwriter.h"
#include "tests/support/testsupport.h"
#include "tests/support/testzip.h"

namespace {

using namespace lorvane::app::search;

struct Box {
    MessageKind kind;
    std::string caption;
    std::string text;
};

struct Prompt {
    std::string caption, text, initial;
};

class PhaseHost : public SearchHost {
public:
    std::vector<Box> boxes;
    std::vector<Prompt> prompts;
    std::vector<std::string> answers;  // in turn; Cancel after the last
    std::vector<std::string> statuses;
    SearchEngine* stopEngine = nullptr;  // stopped at the first pump while extracting
    int pumpsWhileExtracting = 0;

    void ShowMessage(MessageKind kind, const std::string& caption, const std::string& text) override {
        // The end-of-search boxes are not the phase's.
        if (text != "No files found" && text != "No matches found") boxes.push_back({kind, caption, text});
    }
    std::optional<std::string> AskPassword(const std::string& caption, const std::string& text,
                                           const std::string& initial) override {
        const size_t n = prompts.size();
        prompts.push_back({caption, text, initial});
        if (n < answers.size()) return answers[n];
        return std::nullopt;
    }
    void ShowStatus(const std::string& text) override { statuses.push_back(text); }
    void PumpMessages() override {
        if (!statuses.empty() && statuses.back().rfind("Extracting", 0) == 0) {
            ++pumpsWhileExtracting;
            if (stopEngine) stopEngine->Stop();
        }
    }
};

// An archive searched for "needle" with file masks and exclude masks, the
// rows it gives and the notice at the end of the search.
struct NoticeCase {
    const char* what;
    std::string bytes;
    const char* spec;
    const char* exclude;
    std::vector<std::string> rows;
    std::string notice;
    const char* extension = "zip";
};

class ArchivePhaseTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { lorvane::archives::LoadArchiveLibraries(lorvane::testsupport::BinDir()); }

    ArchivePhaseTest() {
        SearchServices services;
        services.extractArchive = lorvane::app::adapters::MakeArchiveExtractor();
        engine = std::make_unique<SearchEngine>(run, lorvane::testsupport::BinDir(), services);
        engine->SetDateTimeFormat("yyyy/mm/dd");
    }

    // Copies an archive into the tree (data: for the project's test data).
    std::string Put(const std::string& archive, const std::string& as) {
        const std::string from = archive.rfind("data:", 0) == 0 ? lorvane::testsupport::TestData(archive.substr(5))
                                                                : lorvane::testsupport::SharedFixture(archive);
        if (from.empty()) return "";
        return tree.Write(as, lorvane::testsupport::ReadFile(from));
    }

    SearchOutcome Search(const std::string& text, const std::string& spec = "*.*", bool subdirs = true,
                         const std::string& exclude = "") {
        SearchRequest r;
        r.folder = tree.path();
        r.searchText = text;
        r.fileSpec = spec;
        r.exclude = exclude;
        r.searchArchives = true;
        r.includeSubdirs = subdirs;
        return engine->Search(r, host);
    }

    // "member@archive-name" for every row, in order.
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (const TResultRow& row : engine->Rows()) {
            const std::string archive = row.Directory.substr(row.Directory.rfind('/') + 1);
            rows.push_back(row.MemberName + "@" + archive);
        }
        return rows;
    }

    lorvane::testsupport::TempDir tree;
    lorvane::testsupport::TempDir tempParent;
    lorvane::platform::RunFolder run{tempParent.path()};
    std::unique_ptr<SearchEngine> engine;
    PhaseHost host;
};

TEST(ArchivePrompts, TheWindowsTexts) {
    EXPECT_EQ(lorvane::app::adapters::ZipPasswordPrompt("/tmp/3/mail.zip/dir/one.txt", "/home/u/mail.zip"),
              "Enter password for one.txt\nin Zip file /home/u/mail.zip\nor click Cancel to skip this Zip file.\n\n"
              "This password will be tried for all files within the Zip file.\n"
              "If any files use a different password you will be prompted again.");
    EXPECT_EQ(lorvane::app::adapters::RarPasswordPrompt("/home/u/a.rar"),
              "Enter password for RAR file /home/u/a.rar\nor click Cancel to skip this file.");
}

TEST_F(ArchivePhaseTest, FindsTextInsideEveryKindOfMember) {
    struct Case {
        const char* archive;
        const char* text;
        std::vector<std::string> answers;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"data:archives/plain.zip", "alpha|bravo", {}, {"a.txt@plain.zip", "dir/b.txt@plain.zip"}},
        {"data:zip/d64.zip", "needle", {}, {"far.txt@d64.zip", "other.txt@d64.zip"}},
        {"data:zip/d64crypt.zip", "needle", {"d64pass"}, {"other.txt@d64crypt.zip"}},
        {"data:zip/twopass.zip",
         "needle",
         {"one", "two"},
         {"one.txt@twopass.zip", "plain.txt@twopass.zip", "two.txt@twopass.zip"}},
        {"data:zip/infozip-crypt-dirs.zip",
         "needle",
         {"secret"},
         {"one.txt@infozip-crypt-dirs.zip", "plain.txt@infozip-crypt-dirs.zip",
          "sub/deeper/two.txt@infozip-crypt-dirs.zip"}},
        {"zip/shrink/zip2_shrink.zip", "Hamlet", {}, {"FIRST.TXT@zip2_shrink.zip"}},
        {"zip/reduce/sc_Zip.reduce3.zip", "Exif", {}, {"TEST.JPG@sc_Zip.reduce3.zip"}},
        {"zip/implode/cc_lorem-ipsum-implode.zip", "Lorem", {}, {"LOREM.TXT@cc_lorem-ipsum-implode.zip"}},
        {"zip/deflate64/cc_lorem-ipsum-deflate64.zip", "Lorem", {}, {"lorem-ipsum.txt@cc_lorem-ipsum-deflate64.zip"}},
        {"cab/ms_normal_2files_2folders.cab",
         "MS-ZIP",
         {},
         {"mszip1.txt@ms_normal_2files_2folders.cab", "mszip2.txt@ms_normal_2files_2folders.cab"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        const std::string name = std::string(c.archive).substr(std::string(c.archive).rfind('/') + 1);
        std::filesystem::remove_all(tree.path());
        std::filesystem::create_directories(tree.path());
        if (Put(c.archive, name).empty()) continue;
        host.answers = c.answers;
        host.prompts.clear();
        Search(c.text);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_TRUE(host.boxes.empty());
        EXPECT_EQ(host.prompts.size(), c.answers.size());
        for (const Prompt& p : host.prompts) EXPECT_EQ(p.caption, "Password required");
    }
}

TEST_F(ArchivePhaseTest, MembersAreSearchedByTheTypedMasks) {
    Put("data:archives/plain.zip", "plain.zip");
    // *.*,*.txt: the archive's folder is walked once per typed mask.
    Search("alpha", "*.*,*.txt");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a.txt@plain.zip", "a.txt@plain.zip"}));
    const TResultRow& row = engine->Rows()[0];
    EXPECT_EQ(row.Directory, tree / "plain.zip");
    // Without sub-folders the members in the archive's folders are left out.
    Search("bravo", "*.txt", false);
    EXPECT_TRUE(Rows().empty());
    Search("bravo", "*.txt", true);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"dir/b.txt@plain.zip"}));
    EXPECT_EQ(host.statuses.front(), "Extracting Zip file " + tree / "plain.zip");
}

TEST_F(ArchivePhaseTest, AnArchiveInsideAnArchiveIsNeitherExtractedNorSearched) {
    if (Put("zip/implode/la_test_compat_zip_implode.zip", "outer.zip").empty()) GTEST_SKIP();
    Search("PK");
    ASSERT_EQ(engine->ExtractFolders().size(), 1u);
    EXPECT_EQ(engine->ArchiveList().size(), 2u);  // EDIT.ZIP was queued
    for (const std::string& row : Rows()) EXPECT_NE(row.substr(0, 8), "EDIT.ZIP");
}

TEST_F(ArchivePhaseTest, ArchivesOfTheSameNameStayApart) {
    Put("data:zip/d64.zip", "a/same.zip");
    Put("data:archives/plain.zip", "b/same.zip");
    Search("needle|alpha");
    EXPECT_EQ(engine->ExtractFolders().size(), 2u);
    EXPECT_NE(engine->ExtractFolders()[0], engine->ExtractFolders()[1]);
    for (const TResultRow& row : engine->Rows()) {
        const bool fromD64 = row.MemberName == "far.txt" || row.MemberName == "other.txt";
        EXPECT_EQ(row.Directory, tree / (fromD64 ? "a/same.zip" : "b/same.zip"));
    }
    EXPECT_EQ(engine->Rows().size(), 3u);
}

TEST_F(ArchivePhaseTest, WhatTheUserSeesOfPasswords) {
    Put("data:zip/twopass.zip", "twopass.zip");
    // Cancel: no box, the plain member is still found.
    Search("needle");
    EXPECT_EQ(host.prompts.size(), 1u);
    EXPECT_TRUE(host.boxes.empty());
    EXPECT_EQ(Rows(), (std::vector<std::string>{"plain.txt@twopass.zip"}));
    EXPECT_EQ(host.prompts[0].text, lorvane::app::adapters::ZipPasswordPrompt("one.txt", tree / "twopass.zip"));

    // A wrong password: one box, and the later member is not asked for.
    host.prompts.clear();
    host.answers = {"wrong"};
    Search("needle");
    EXPECT_EQ(host.prompts.size(), 1u);
    ASSERT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(host.boxes[0].kind, MessageKind::Error);
    EXPECT_EQ(host.boxes[0].text, "Invalid password");
}

// The boxes of damaged and wrongly keyed archives: a damaged RAR member is
// no password matter, and a ZIP password that fails is shown once per
// archive, whether or not a damaged member showed its own box before.
TEST_F(ArchivePhaseTest, BoxesOfDamagedAndWronglyKeyedArchives) {
    lorvane::rartest::Member cut = lorvane::rartest::Stored("cut.txt", "needle");
    cut.unpSize = 40;  // more than its data: damaged
    const lorvane::testzip::Member keyed{.name = "secret.txt", .content = "needle", .password = "right"};
    const lorvane::testzip::Member keyedToo{.name = "secret2.txt", .content = "needle", .password = "right"};
    const lorvane::testzip::Member badShrink{
        .name = "bad.txt", .content = "needle", .method = 1, .packed = std::string(8, '\xFF')};
    struct Case {
        const char* name;
        std::string bytes;
        std::vector<std::string> answers;
        size_t prompts;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"damaged.rar", lorvane::rartest::StoredArchive({cut}), {}, 0, {}},
        {"keyed.zip", lorvane::testzip::Build({keyed, keyedToo}), {"wrong"}, 1, {"Error: Invalid password"}},
        {"damaged-and-keyed.zip",
         lorvane::testzip::Build({badShrink, keyed, keyedToo}),
         {"wrong"},
         1,
         {"Lorvane: Bad block", "Error: Invalid password"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(tree.path());
        std::filesystem::create_directories(tree.path());
        tree.Write(c.name, c.bytes);
        host.answers = c.answers;
        host.prompts.clear();
        host.boxes.clear();
        Search("needle");
        EXPECT_EQ(host.prompts.size(), c.prompts);
        std::vector<std::string> boxes;
        for (const Box& b : host.boxes) boxes.push_back(b.caption + ": " + b.text);
        EXPECT_EQ(boxes, c.boxes);
    }
}

TEST_F(ArchivePhaseTest, APasswordThatWorkedIsTriedFirstForTheNextArchive) {
    Put("data:archives/encrypted-infozip.zip", "a1.zip");
    Put("data:archives/encrypted-7z.zip", "a2.zip");
    host.answers = {"secret"};
    Search("alpha");
    EXPECT_EQ(host.prompts.size(), 1u);
    EXPECT_EQ(Rows(), (std::vector<std::string>{"a.txt@a1.zip", "a.txt@a2.zip"}));
    // The prompt offers the password in use.
    host.prompts.clear();
    Put("data:zip/d64crypt.zip", "a3.zip");
    Search("alpha");
    ASSERT_EQ(host.prompts.size(), 1u);
    EXPECT_EQ(host.prompts[0].initial, "secret");
}

TEST_F(ArchivePhaseTest, StopEndsThePhaseBeforeTheNextArchive) {
    Put("data:archives/plain.zip", "p1.zip");
    Put("data:archives/plain.zip", "p2.zip");
    host.stopEngine = engine.get();
    Search("alpha");
    EXPECT_EQ(engine->ExtractFolders().size(), 1u);
    EXPECT_GT(host.pumpsWhileExtracting, 0);
}

// Stop (and the window's close, which stops the search first) reaches the
// extraction under way: it ends at its next block, the search ends, and the
// extraction folder goes with the others.
TEST_F(ArchivePhaseTest, StopEndsTheExtractionUnderWay) {
    const std::string big(1 << 20, 'x');
    lorvane::cabtest::Cabinet cabinet;
    cabinet.folders = {{lorvane::cabtest::MakeFile("one.txt", big), lorvane::cabtest::MakeFile("two.txt", big)}};
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"stop.zip", lorvane::testzip::Build({{"one.txt", big, 0}, {"two.txt", big, 8}})},
        {"stop.rar", lorvane::rartest::StoredArchive(
                         {lorvane::rartest::Stored("one.txt", big), lorvane::rartest::Stored("two.txt", big)})},
        {"stop.cab", lorvane::cabtest::StoredCabinet(cabinet)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(tree.path());
        std::filesystem::create_directories(tree.path());
        tree.Write(c.name, c.bytes);
        host.stopEngine = engine.get();
        host.pumpsWhileExtracting = 0;
        Search("needle");
        EXPECT_TRUE(engine->StopRequested());
        ASSERT_EQ(engine->ExtractFolders().size(), 1u);
        uintmax_t extracted = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(engine->ExtractFolders()[0]))
            if (e.is_regular_file()) extracted += e.file_size();
        // Less than one member: the first block or none.
        EXPECT_LT(extracted, big.size());
        // Few pumps: the extraction did not run on after the Stop.
        EXPECT_LT(host.pumpsWhileExtracting, 5);
        const std::string folder = engine->ExtractFolders()[0];
        engine->DeleteExtractFolders();
        EXPECT_FALSE(std::filesystem::exists(folder));
    }
}

// A cabinet sorted first whose members all hold the searched text, on a
// small disk: it may take only half of the room, so the ZIP after it is
// still searched, and the members it could not take are counted.
TEST_F(ArchivePhaseTest, ABombLeavesRoomForTheArchivesAfterIt) {
    const std::string member = "needle" + std::string(10000, 'x');
    lorvane::cabtest::Cabinet cabinet;
    cabinet.folders.emplace_back();
    for (int i = 0; i < 20; ++i)
        cabinet.folders[0].push_back(lorvane::cabtest::MakeFile(std::string("m").append(std::to_string(i)).append(".txt"), member));
    tree.Write("a.cab", lorvane::cabtest::StoredCabinet(cabinet));
    tree.Write("z.zip", lorvane::testzip::Build({{"found.txt", "the needle", 0}}));
    // 100 KB above the reserve, less what the run folder holds.
    const std::string runPath = run.path();
    SearchServices services;
    services.extractArchive = lorvane::app::adapters::MakeArchiveExtractor();
    services.roomAboveReserve = [runPath](const std::string&) {
        uint64_t used = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(runPath))
            if (e.is_regular_file()) used += e.file_size();
        return std::optional<uint64_t>(used < 100000 ? 100000 - used : 0);
    };
    engine = std::make_unique<SearchEngine>(run, lorvane::testsupport::BinDir(), services);
    Search("needle");
    const std::vector<std::string> rows = Rows();
    EXPECT_NE(std::find(rows.begin(), rows.end(), "found.txt@z.zip"), rows.end());
    // Half of 100 KB holds four members of 10 KB.
    EXPECT_EQ(rows.size(), 5u);
    EXPECT_EQ(engine->PassedOver().Count(PassedOverReason::MemberNoRoom), 16);
    EXPECT_TRUE(host.boxes.empty());
}

// Members a small disk leaves out are counted only when the phase would
// have searched them, judged by the path they would get (the stored names
// use backslashes, which the cleaning makes folders), the masks as typed,
// the sub-folder switch, the exclude masks and the date range on their
// stored dates (4 March 2021).
TEST_F(ArchivePhaseTest, OnlyMembersThePhaseWouldSearchAreCountedAsLeftOut) {
    std::vector<lorvane::testzip::Member> members = {{"top.txt", "the needle"}};
    for (int i = 0; i < 10; ++i) members.push_back({"sub\\m" + std::to_string(i) + ".dat", std::string(20000, 'x')});
    // The archive itself is dated within every range tried: 2 March 2021.
    const std::string zip = tree.Write("a.zip", lorvane::testzip::Build(members));
    struct tm day {};
    day.tm_year = 121;
    day.tm_mon = 2;
    day.tm_mday = 2;
    day.tm_hour = 12;
    day.tm_isdst = -1;
    const struct timeval times[2] = {{std::mktime(&day), 0}, {std::mktime(&day), 0}};
    ASSERT_EQ(::utimes(zip.c_str(), times), 0);
    // 50 KB above the reserve, less what the run folder holds: top.txt and
    // two members fit, eight do not.
    const std::string runPath = run.path();
    SearchServices services;
    services.extractArchive = lorvane::app::adapters::MakeArchiveExtractor();
    services.roomAboveReserve = [runPath](const std::string&) {
        uint64_t used = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(runPath))
            if (e.is_regular_file()) used += e.file_size();
        return std::optional<uint64_t>(used < 50000 ? 50000 - used : 0);
    };
    engine = std::make_unique<SearchEngine>(run, lorvane::testsupport::BinDir(), services);
    using Date = std::optional<CalendarDate>;
    const struct {
        const char* what;
        const char* spec;
        bool subdirs;
        const char* exclude;
        Date from, to;
        int64_t counted;
    } cases[] = {
        {"every member", "*.*", true, "", {}, {}, 8},
        {"sub-folders not entered", "*.*", false, "", {}, {}, 0},
        {"a mask none of them matches", "*.txt", true, "", {}, {}, 0},
        {"a second mask that matches them", "*.txt, M?.DAT", true, "", {}, {}, 8},
        {"excluded by their name", "*.*", true, "x.txt, *.dat", {}, {}, 0},
        {"a date range holding their date", "*.*", true, "", CalendarDate{2021, 3, 1}, CalendarDate{2021, 3, 9}, 8},
        {"a date range that ends before it", "*.*", true, "", CalendarDate{2021, 3, 1}, CalendarDate{2021, 3, 3}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SearchRequest r;
        r.folder = tree.path();
        r.searchText = "needle";
        r.fileSpec = c.spec;
        r.searchArchives = true;
        r.includeSubdirs = c.subdirs;
        r.exclude = c.exclude;
        r.dateRange = c.from || c.to;
        r.fromDate = c.from;
        r.toDate = c.to;
        engine->Search(r, host);
        EXPECT_EQ(engine->PassedOver().Count(PassedOverReason::MemberNoRoom), c.counted);
    }
}

// Where the walk over an archive's local headers ended, the members after
// the stopping one were not searched whatever the masks say of it, so the
// notice stays.
TEST_F(ArchivePhaseTest, WhereTheWalkEndedIsToldWhateverTheMasks) {
    lorvane::testzip::Layout noDirectory;
    noDirectory.endRecord = false;
    lorvane::testzip::Member stopping{"b.bin", "no key", 8};
    stopping.descriptor = true;
    stopping.password = "secret";
    tree.Write("streamed.zip", lorvane::testzip::Build(
                                   {{"a.txt", "the needle", 0}, stopping, {"c.txt", "the needle", 0}}, noDirectory));
    tree.Write(
        "damaged.zip",
        lorvane::testzip::Build({{"d.txt", "the needle", 0}, {"e.bin", "bytes", 0}}, noDirectory) + "not a header");
    const struct {
        const char* spec;
        const char* exclude;
    } cases[] = {{"*.*", ""}, {"*.txt", ""}, {"*.*", "b.bin, e.bin"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.spec) + " without " + c.exclude);
        SearchRequest r;
        r.folder = tree.path();
        r.searchText = "needle";
        r.fileSpec = c.spec;
        r.exclude = c.exclude;
        r.searchArchives = true;
        r.includeSubdirs = true;
        engine->Search(r, host);
        EXPECT_EQ(Rows(), (std::vector<std::string>{"d.txt@damaged.zip", "a.txt@streamed.zip"}));
        EXPECT_EQ(engine->PassedOver().Text(),
                  "Not searched: 1 archive member (sizes stored after the data) and what follows it, the rest of 1 "
                  "archive (no member header where the next one should begin)");
    }
}

// An archive cut short, its directory lost: a member cut inside its data
// (an interrupted download) gives no row of the part that came, and is told
// where the masks would have searched it; a file that ends inside what
// begins as the directory loses nothing; one that ends inside a local
// header loses the rest of the archive.
TEST_F(ArchivePhaseTest, AnArchiveCutShortIsToldAsFarAsItIsLost) {
    lorvane::testzip::Layout noDirectory;
    noDirectory.endRecord = false;
    // Matches at both ends, so that its first half would be a row.
    const std::string text = "needle\n" + std::string(4000, 'x') + "\nneedle\n";
    const auto cutHalfway = [&](uint16_t method) {
        const std::string whole =
            lorvane::testzip::Build({{"a.txt", "a needle", 0}, {"b.txt", text, method}}, noDirectory);
        const size_t data = whole.find("b.txt") + 5;
        return whole.substr(0, data + (whole.size() - data) / 2);
    };
    const std::string two = lorvane::testzip::Build({{"a.txt", "a needle", 0}, {"b.txt", "b needle", 8}}, noDirectory);
    // Written to a pipe: b's sizes follow its data.
    const auto streamed = [&](uint16_t method, const std::string& content) {
        lorvane::testzip::Member b{"b.txt", content, method};
        b.descriptor = true;
        return lorvane::testzip::Build({{"a.txt", "a needle", 0}, b}, noDirectory);
    };
    const auto cutInData = [&](uint16_t method) {
        const std::string whole = streamed(method, text);
        const size_t data = whole.find("b.txt") + 5;
        return whole.substr(0, data + (whole.size() - data) / 2);
    };
    // 6 bytes short of the end of its 16-byte data descriptor.
    const auto cutInDescriptor = [&](uint16_t method) {
        const std::string whole = streamed(method, text);
        return whole.substr(0, whole.size() - 6);
    };
    std::string damagedStreamed = lorvane::testzip::Build({[&] {
                                                               lorvane::testzip::Member a{"a.txt", text, 0};
                                                               a.descriptor = true;
                                                               return a;
                                                           }(),
                                                           {"b.txt", "b needle", 0}},
                                                          noDirectory);
    damagedStreamed[damagedStreamed.find("a.txt") + 5 + 100] ^= 0x55;
    const std::string noSizes = "Not searched: 1 archive member (sizes stored after the data) and what follows it";
    const std::string cutMember = "Not searched: 1 archive member (cut short by the end of the file)";
    const std::vector<std::string> aOnly = {"a.txt@cut.zip"};
    const std::vector<std::string> both = {"a.txt@cut.zip", "b.txt@cut.zip"};
    const NoticeCase cases[] = {
        {"stored, cut halfway", cutHalfway(0), "*.*", "", aOnly, cutMember},
        {"deflated, cut halfway", cutHalfway(8), "*.*", "", aOnly, cutMember},
        {"cut halfway, the member excluded", cutHalfway(0), "*.txt", "b.txt", aOnly, ""},
        {"cut halfway, no mask selects it", cutHalfway(8), "*.dat", "", {}, ""},
        {"the directory cut after 1 byte", two + "P", "*.*", "", both, ""},
        {"the directory cut after 2 bytes", two + "PK", "*.*", "", both, ""},
        {"the directory cut after 3 bytes", two + "PK\x01", "*.*", "", both, ""},
        {"a local header cut after 3 bytes", two + "PK\x03", "*.*", "", both,
         "Not searched: the rest of 1 archive (cut short by the end of the file)"},
        // Sizes after the data: a cut is a cut all the same, and loses
        // nothing after it.
        {"streamed, stored, cut halfway", cutInData(0), "*.*", "", aOnly, cutMember},
        {"streamed, deflated, cut halfway", cutInData(8), "*.*", "", aOnly, cutMember},
        {"streamed, stored, cut inside its descriptor", cutInDescriptor(0), "*.*", "", aOnly, cutMember},
        {"streamed, deflated, cut inside its descriptor", cutInDescriptor(8), "*.*", "", aOnly, cutMember},
        {"streamed and damaged, a member after it", damagedStreamed, "*.*", "", {}, noSizes},
        {"streamed, stored, the directory cut after 1 byte", streamed(0, "b needle") + "P", "*.*", "", both, ""},
        {"streamed, stored, the directory cut after 2 bytes", streamed(0, "b needle") + "PK", "*.*", "", both, ""},
        {"streamed, stored, the directory cut after 3 bytes", streamed(0, "b needle") + "PK\x01", "*.*", "", both, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tree.Write("cut.zip", c.bytes);
        Search("needle", c.spec, true, c.exclude);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(engine->PassedOver().Text(), c.notice);
    }
}

// A member whose data is damaged is searched as far as it could be read,
// and the notice says so where the phase would have searched it; a member
// whose file cannot be made is told with the system's words.
TEST_F(ArchivePhaseTest, ADamagedMemberIsSearchedAsFarAsItCouldBeReadAndSaysSo) {
    std::string needles;
    for (int i = 0; i < 3000; ++i) needles += "needle " + std::to_string(i) + "\n";
    const auto changed = [&](uint16_t method, size_t count) {
        lorvane::testzip::Member b{"b.txt", needles, method};
        std::string data = method == 8 ? lorvane::testzip::RawDeflate(needles) : needles;
        for (size_t i = 0; i < count; ++i)
            data[data.size() / 2 + i] = static_cast<char>(data[data.size() / 2 + i] ^ 0x55);
        b.packed = data;
        return lorvane::testzip::Build({{"a.txt", "a needle", 0}, b});
    };
    const std::string readInPart = "Searched as far as it could be read: 1 archive member (damaged data)";
    const std::vector<std::string> both = {"a.txt@damaged.zip", "b.txt@damaged.zip"};
    // The RAR component ends its run at a damaged member.
    lorvane::rartest::Member badCrc = lorvane::rartest::Stored("a.txt", needles);
    badCrc.crc = lorvane::rartest::Crc32(needles) ^ 1u;
    const std::string rar = lorvane::rartest::StoredArchive(
        {badCrc, lorvane::rartest::Stored("b.txt", "b needle"), lorvane::rartest::Stored("c.txt", "c needle")});
    // So does the cabinet layer at a corrupt block.
    lorvane::cabtest::Cabinet cabinet;
    cabinet.folders = {{lorvane::cabtest::MakeFile("a.txt", needles), lorvane::cabtest::MakeFile("b.txt", "b needle"),
                        lorvane::cabtest::MakeFile("c.txt", "c needle")}};
    cabinet.blockSize = 4096;
    cabinet.checksums = true;
    cabinet.damagedByte = needles.size() - 100;
    const std::string cab = lorvane::cabtest::StoredCabinet(cabinet);
    const std::string restAndPart =
        "Not searched: the rest of 1 archive (damaged data); searched as far as it could "
        "be read: 1 archive member (damaged data)";
    const NoticeCase cases[] = {
        {"deflated, 8 bytes changed", changed(8, 8), "*.*", "", both, readInPart},
        {"stored, 6 bytes changed", changed(0, 6), "*.*", "", both, readInPart},
        {"the member excluded", changed(8, 8), "*.*", "b.txt", {"a.txt@damaged.zip"}, ""},
        {"no mask selects it", changed(0, 6), "*.dat", "", {}, ""},
        {"a member below a file of the same name",
         lorvane::testzip::Build({{"d", "a needle", 0}, {"d/e.txt", "a needle", 0}}),
         "*.*",
         "",
         {"d@damaged.zip"},
         "Not searched: 1 archive member (not a directory)"},
        {"RAR, the first of three members damaged", rar, "*.*", "", {"a.txt@damaged.rar"}, restAndPart, "rar"},
        {"cabinet, the first of three members damaged", cab, "*.*", "", {"a.txt@damaged.cab"}, restAndPart, "cab"},
        // What was lost after it is told whatever the masks.
        {"RAR, the damaged member excluded",
         rar,
         "*.*",
         "a.txt",
         {},
         "Not searched: the rest of 1 archive (damaged data)",
         "rar"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(tree.path());
        std::filesystem::create_directories(tree.path());
        tree.Write(std::string("damaged.") + c.extension, c.bytes);
        Search("needle", c.spec, true, c.exclude);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(engine->PassedOver().Text(), c.notice);
    }
    // The part that was read is what the row counts.
    std::filesystem::remove_all(tree.path());
    std::filesystem::create_directories(tree.path());
    tree.Write("damaged.zip", changed(8, 8));
    Search("needle");
    ASSERT_EQ(engine->Rows().size(), 2u);
    EXPECT_GT(engine->Rows()[1].Matches, 0);
    EXPECT_LT(engine->Rows()[1].Matches, 3000);
    EXPECT_TRUE(host.boxes.empty());
}

// Members that gave no row are deleted once their archive's walks are done;
// a later listed-files search finds only those with a row.
TEST_F(ArchivePhaseTest, OnlyMembersWithARowStay) {
    tree.Write("m.zip", lorvane::testzip::Build(
                            {{"hit.txt", "a needle", 0}, {"miss.txt", "nothing", 0}, {"in/deep.txt", "needle", 8}}));
    Search("needle", "*.txt,hit.*");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"hit.txt@m.zip", "in/deep.txt@m.zip", "hit.txt@m.zip"}));
    ASSERT_EQ(engine->ExtractFolders().size(), 1u);
    const std::string folder = engine->ExtractFolders()[0];
    EXPECT_TRUE(std::filesystem::exists(folder + "hit.txt"));
    EXPECT_TRUE(std::filesystem::exists(folder + "in/deep.txt"));
    EXPECT_FALSE(std::filesystem::exists(folder + "miss.txt"));
}

// Past the file size limit (ulimit -f) a member cannot be written whole. In
// a program started as the window is, each archive kind counts it as a
// member over that limit, not one the disk has no room for, without a box,
// and it is never searched in part (its first line holds the searched
// text); the members that fit are searched.
TEST_F(ArchivePhaseTest, MembersPastTheFileSizeLimitAreNotSearchedInPart) {
    const std::string big = "needle\n" + std::string(64 * 1024, 'x');
    tree.Write("deflated.zip", lorvane::testzip::Build({{"big.txt", big, 8}, {"small.txt", "a needle", 8}}));
    tree.Write("stored.zip", lorvane::testzip::Build({{"big.txt", big, 0}}));
    lorvane::cabtest::Cabinet cabinet;
    cabinet.folders.emplace_back();
    cabinet.folders[0].push_back(lorvane::cabtest::MakeFile("big.txt", big));
    tree.Write("stored.cab", lorvane::cabtest::StoredCabinet(cabinet));
    tree.Write("stored.rar", lorvane::rartest::StoredArchive({lorvane::rartest::Stored("big.txt", big)}));
    const std::optional<std::string> report =
        lorvane::testsupport::RunUnderFileSizeLimit(16 * 1024, lorvane::platform::IgnoreFileSizeSignal, [&] {
            Search("needle");
            std::string said;
            for (const std::string& row : Rows()) said += row + "\n";
            said += std::to_string(engine->PassedOver().Count(PassedOverReason::MemberNoRoom)) + " without room\n";
            said += engine->PassedOver().Text() + "\n";
            for (const Box& b : host.boxes) said += "box: " + b.text + "\n";
            return said;
        });
    EXPECT_EQ(report,
              "small.txt@deflated.zip\n0 without room\n"
              "Not searched: 4 archive members (over the file size limit of this session)\n");
}

TEST_F(ArchivePhaseTest, RarArchivesGoThroughTheirComponent) {
    if (Put("rar/v29/sc_Rar.rar", "r.rar").empty()) GTEST_SKIP();
    Search("Exif");
    EXPECT_EQ(Rows(), (std::vector<std::string>{"jpg/test.jpg@r.rar"}));
    EXPECT_EQ(host.statuses.front(), "Extracting RAR file " + tree / "r.rar");
}

}  // namespace
