/*
 * Drives TTreeScanner over real folders built in a temporary directory. Each test sets
 * InitialDirectory (and sometimes FileMask), installs handlers that read FileFound, calls Execute
 * and compares what was recorded. Recorder turns the found, done and pump callbacks into "D/F/E
 * path" strings plus a pump count, and CurrentFolder puts the working folder back. The cases cover
 * order and mask, locale collation, stopping through KeepScanning, normalising the start path,
 * which kinds of entry are reported, listings fixed before handlers run, and a missing start
 * folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/core/treescan.h"
#include "platform/locale/locale.h"
#include "tests/support/testsupport.h"

namespace fs = std::filesystem;
using lorvane::app::TTreeScanner;

namespace {

// Records the events of a walk as "D path", "F path" and "E path" (done).
struct Recorder {
    std::vector<std::string> events;
    int pumps = 0;

    // Replaces all four callbacks; tests may then override single handlers. The lambdas capture
    // this, so the Recorder must outlive any Execute that uses them.
    void Attach(TTreeScanner& t) {
        t.OnDirectoryFound = [this](TTreeScanner& s) { events.push_back("D " + s.FileFound()); };
        t.OnFileFound = [this](TTreeScanner& s) { events.push_back("F " + s.FileFound()); };
        t.OnDirectoryDone = [this](TTreeScanner& s) { events.push_back("E " + s.FileFound()); };
        t.Pump = [this] { ++pumps; };
    }
};

// Restores the current folder when the test ends.
class CurrentFolder {
public:
    // The working folder is saved at construction and set back in the destructor. Copying is
    // deleted, so it is restored exactly once.
    CurrentFolder() : saved_(fs::current_path()) {}
    ~CurrentFolder() { fs::current_path(saved_); }
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    fs::path saved_;
};

}  // namespace

// Files first, then sub-folders depth-first, each sorted caseless; folders
// that match the mask are entered but not reported; hidden files count.
TEST(TreeScanner, OrderAndMask) {
    lorvane::testsupport::TempDir dir;
    const std::string root = dir.path();
    dir.Write("b.txt", "");
    dir.Write("A.txt", "");
    dir.Write("c.TXT", "");
    dir.Write(".hidden.txt", "");
    dir.Write("notes.doc", "");
    dir.Write("Data/z.txt", "");
    dir.Write("Data/a.txt", "");
    dir.Write("a.txt/x.txt", "");
    dir.MakeDir("empty");

    TTreeScanner t;
    Recorder r;
    r.Attach(t);
    t.InitialDirectory = root;
    // Matching ignores case: "A.txt" and "c.TXT" pass and "notes.doc" does not. The folder "a.txt"
    // matches too, yet it gets a D event and is entered, not reported as a file.
    t.FileMask = "*.TXT";
    t.Execute();

    // A done event carries whatever FileFound held last: a folder's last file, or the folder
    // itself when it is empty. The final "E empty/" is the root's own done event, still holding
    // that last path.
    const std::vector<std::string> expected = {
        "D " + root,
        "F " + root + ".hidden.txt",
        "F " + root + "A.txt",
        "F " + root + "b.txt",
        "F " + root + "c.TXT",
        "D " + root + "a.txt/",
        "F " + root + "a.txt/x.txt",
        "E " + root + "a.txt/x.txt",
        "D " + root + "Data/",
        "F " + root + "Data/a.txt",
        "F " + root + "Data/z.txt",
        "E " + root + "Data/z.txt",
        "D " + root + "empty/",
        "E " + root + "empty/",
        "E " + root + "empty/",
    };
    EXPECT_EQ(r.events, expected);
    // Four pumps: the root, a.txt, Data and empty.
    EXPECT_EQ(r.pumps, 4);  // once per folder
    EXPECT_FALSE(t.SearchInProgress());
}

TEST(TreeScanner, SortsWithTheLocaleCollation) {
    lorvane::testsupport::TempDir dir;
    dir.Write("a", "");
    dir.Write("b", "");
    dir.Write("c", "");
    lorvane::platform::LocaleInfo reversed;
    // Sorting uses the locale's collate function, reversed here. The previous locale is saved and
    // put back straight after the walk.
    reversed.collate = [](std::string_view a, std::string_view b) { return b.compare(a); };
    const lorvane::platform::LocaleInfo saved = lorvane::platform::Locale();
    lorvane::platform::SetLocale(reversed);

    TTreeScanner t;
    std::vector<std::string> names;
    t.OnFileFound = [&](TTreeScanner& s) { names.push_back(s.FileFound().substr(dir.path().size())); };
    t.InitialDirectory = dir.path();
    t.Execute();
    lorvane::platform::SetLocale(saved);
    EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "a"}));
}

// Clearing KeepScanning ends the walk at the next folder; the current
// folder's file loop always runs to its end.
TEST(TreeScanner, KeepScanning) {
    lorvane::testsupport::TempDir dir;
    const std::string root = dir.path();
    dir.Write("a.txt", "");
    dir.Write("b.txt", "");
    dir.Write("sub/c.txt", "");
    dir.Write("sub2/d.txt", "");

    struct Case {
        const char* name;
        bool clearOnFolder;
        bool clearOnFirstFile;
    };
    // Both cases record the same events. sub and sub2 are neither reported nor entered, and the
    // root's done event follows its two files.
    const std::vector<Case> cases = {{"on folder", true, false}, {"on first file", false, true}};
    for (const Case& c : cases) {
        TTreeScanner t;
        Recorder r;
        r.Attach(t);
        t.OnDirectoryFound = [&](TTreeScanner& s) {
            r.events.push_back("D " + s.FileFound());
            if (c.clearOnFolder) s.KeepScanning = false;
        };
        t.OnFileFound = [&](TTreeScanner& s) {
            r.events.push_back("F " + s.FileFound());
            if (c.clearOnFirstFile) s.KeepScanning = false;
        };
        t.InitialDirectory = root;
        t.Execute();
        const std::vector<std::string> expected = {"D " + root, "F " + root + "a.txt", "F " + root + "b.txt",
                                                   "E " + root + "b.txt"};
        EXPECT_EQ(r.events, expected) << c.name;
        EXPECT_EQ(r.pumps, 3) << c.name;  // each skipped sub-folder still pumps

        // The next walk starts afresh.
        r.events.clear();
        // With folder events no longer recorded, a full walk gives 4 file events and 3 done events
        // (root, sub, sub2). This shows that KeepScanning is on again.
        t.OnDirectoryFound = nullptr;
        t.OnFileFound = [&](TTreeScanner& s) { r.events.push_back("F " + s.FileFound()); };
        t.Execute();
        EXPECT_EQ(r.events.size(), 4u + 3u) << c.name;  // 4 files, 3 folders done
    }
}

TEST(TreeScanner, InitialDirectoryIsNormalised) {
    lorvane::testsupport::TempDir dir;
    dir.Write("f.txt", "");
    CurrentFolder keep;

    TTreeScanner t;
    std::vector<std::string> files;
    t.OnFileFound = [&](TTreeScanner& s) {
        EXPECT_TRUE(s.SearchInProgress());
        files.push_back(s.FileFound());
    };
    // The start path without its trailing slash; Execute writes InitialDirectory back with the
    // slash added.
    const std::string noSlash = dir.path().substr(0, dir.path().size() - 1);
    t.InitialDirectory = noSlash;
    t.Execute();
    EXPECT_EQ(t.InitialDirectory, dir.path());
    EXPECT_EQ(files, std::vector<std::string>{dir.path() + "f.txt"});

    fs::current_path(dir.path());
    const std::string cwd = fs::current_path().string() + "/";
    files.clear();
    // An empty start folder means the working folder, read after changing into the temporary
    // directory; keep restores it when the test ends.
    t.InitialDirectory.clear();
    t.Execute();
    EXPECT_EQ(t.InitialDirectory, cwd);
    EXPECT_EQ(files, std::vector<std::string>{cwd + "f.txt"});
}

// Only regular files are reported (also through a link); linked folders are
// not entered, so a link loop ends; FIFOs are never opened; unreadable
// folders give nothing but their own events.
TEST(TreeScanner, OnlyRegularFilesAndRealFolders) {
    lorvane::testsupport::TempDir dir;
    const std::string root = dir.path();
    const std::string target = dir.Write("real/file.txt", "x");
    // Of these entries, only link.txt, which leads to a regular file, is reported. The dangling
    // link, the FIFO and both folder links, including the loop back to the root, yield no event.
    fs::create_symlink(target, root + "link.txt");
    fs::create_symlink(root + "missing", root + "dangling.txt");
    fs::create_symlink(root, root + "real/loop");  // a loop back to the top
    fs::create_symlink(root + "real", root + "linkedfolder");
    ASSERT_EQ(mkfifo((root + "pipe.txt").c_str(), 0600), 0);
    dir.Write("locked/secret.txt", "");
    // Mode 0 denies an ordinary user the listing, but the folder still gets its D and E events.
    ASSERT_EQ(chmod((root + "locked").c_str(), 0), 0);

    TTreeScanner t;
    Recorder r;
    r.Attach(t);
    t.InitialDirectory = root;
    t.Execute();
    chmod((root + "locked").c_str(), 0700);

    std::vector<std::string> expected = {
        "D " + root,
        "F " + root + "link.txt",
        "D " + root + "locked/",
    };
    if (geteuid() == 0) expected.push_back("F " + root + "locked/secret.txt");  // root reads every folder
    // The locked folder's done event takes the last path found: the folder itself, or its file
    // when running as root.
    const std::string lastLocked = expected.back().substr(2);
    expected.push_back("E " + lastLocked);
    expected.push_back("D " + root + "real/");
    expected.push_back("F " + root + "real/file.txt");
    expected.push_back("E " + root + "real/file.txt");
    // The second entry is the root's done event, still holding the last path found.
    expected.push_back("E " + root + "real/file.txt");
    EXPECT_EQ(r.events, expected);
}

// Both lists of a folder are complete before its first file is reported.
TEST(TreeScanner, HandlersDoNotChangeTheCurrentVisit) {
    lorvane::testsupport::TempDir dir;
    const std::string root = dir.path();
    dir.Write("a.txt", "");
    dir.Write("b.txt", "");
    TTreeScanner t;
    std::vector<std::string> files;
    t.OnFileFound = [&](TTreeScanner& s) {
        files.push_back(s.FileFound().substr(root.size()));
        if (files.size() == 1) {
            // During the first file's handler, b.txt is deleted and c.txt and new/d.txt appear.
            // b.txt is still reported, and neither new entry is, because both lists were read
            // before.
            std::remove((root + "b.txt").c_str());
            dir.Write("c.txt", "");
            dir.Write("new/d.txt", "");
        }
    };
    t.InitialDirectory = root;
    t.Execute();
    EXPECT_EQ(files, (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST(TreeScanner, MissingStartFolderGivesOnlyItsOwnEvents) {
    lorvane::testsupport::TempDir dir;
    TTreeScanner t;
    Recorder r;
    r.Attach(t);
    t.InitialDirectory = dir.path() + "gone";
    t.Execute();
    // Even a folder that cannot be read gets a trailing slash on both of its events.
    EXPECT_EQ(r.events, (std::vector<std::string>{"D " + dir.path() + "gone/", "E " + dir.path() + "gone/"}));
}
