// The command line of lorvane-bench: its search text reaches the engine as
// the window's does, and what it refuses or escapes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/search/searchengine.h"
#include "bench/lorvane/benchoptions.h"
#include "bench/lorvane/benchoutput.h"
#include "platform/files/runfolder.h"
#include "tests/support/deadrun.h"
#include "tests/support/testsupport.h"
#include "tests/support/testzip.h"

namespace {

using lorvane::app::search::SearchOutcome;

std::optional<lorvane::bench::BenchOptions> Parse(const std::vector<std::string>& args, std::string& error) {
    return lorvane::bench::ParseArguments(args, error);
}

// The typed text is UTF-8, as in the window's search box: a letter is found
// as the code page's letter, its UTF-8 bytes read as code-page text are
// another text, and a character the code page lacks matches nothing.
TEST(BenchCommandLine, SearchTextIsHandedOnAsTyped) {
    lorvane::testsupport::TempDir tree;
    lorvane::testsupport::TempDir tempParent;
    lorvane::platform::RunFolder run{tempParent.path()};
    lorvane::app::search::SearchEngine engine(run, lorvane::testsupport::BinDir());
    tree.Write("accent.txt", "caf\xE9 z\n");     // "café z" in the code page
    tree.Write("bytes.txt", "caf\xC3\xA9 z\n");  // "cafÃ© z" in the code page
    tree.Write("question.txt", "wha z\n");       // what "what? z" would find
    struct Case {
        const char* typed;
        std::vector<std::string> found;
    };
    const Case cases[] = {
        {"caf\xC3\xA9 z", {"accent.txt"}},
        {"caf\xC3\x83\xC2\xA9 z", {"bytes.txt"}},
        {"what\xCE\xA9 z", {}},  // Greek capital omega
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = Parse({tree.path(), c.typed}, error);
        ASSERT_TRUE(options) << error;
        lorvane::app::search::SearchHost host;
        const SearchOutcome outcome = engine.Search(options->request, host);
        std::vector<std::string> found;
        for (const lorvane::app::search::TResultRow& row : engine.Rows()) found.push_back(row.FileName);
        EXPECT_EQ(found, c.found) << c.typed;
        EXPECT_EQ(outcome, c.found.empty() ? SearchOutcome::NoMatches : SearchOutcome::Found) << c.typed;
    }
}

TEST(BenchCommandLine, RefusesWhatCannotBeSearched) {
    lorvane::testsupport::TempDir dir;
    const std::string file = dir.Write("file.txt", "x");
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    };
    const Case cases[] = {
        {{dir / "missing", "x"}, "no such folder: " + dir / "missing"},
        {{file, "x"}, "not a folder: " + file},
        {{"--from", "2024-02-31", dir.path(), "x"}, "bad date: 2024-02-31"},
        {{"--to", "2023-02-29", dir.path(), "x"}, "bad date: 2023-02-29"},
        {{"--to", "2024-04-31", dir.path(), "x"}, "bad date: 2024-04-31"},
        {{"--from", "2024-02-29", "--to", "2024-12-31", dir.path(), "x"}, ""},
        {{dir.path()}, "expected FOLDER and SEARCH-TEXT"},
    };
    for (const Case& c : cases) {
        std::string error;
        const auto options = Parse(c.args, error);
        EXPECT_EQ(options.has_value(), c.error.empty()) << testing::PrintToString(c.args);
        EXPECT_EQ(error, c.error) << testing::PrintToString(c.args);
    }
}

TEST(BenchCommandLine, HelpIsAskedForWhateverFollows) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"--subdirs", "--help", "/nowhere"}}) {
        std::string error;
        const auto options = Parse(args, error);
        ASSERT_TRUE(options) << error;
        EXPECT_TRUE(options->help);
    }
}

TEST(BenchOutput, FileNamesStayOnOneLine) {
    struct Case {
        std::string name, printed;
    };
    const Case cases[] = {
        {"plain name.txt", "plain name.txt"}, {"a\tb\nc.txt", "a\\tb\\nc.txt"},
        {"back\\slash", "back\\\\slash"},     {std::string("bell\x07\r\x1B\x7F", 8), "bell\\x07\\x0D\\x1B\\x7F"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const Case& c : cases) EXPECT_EQ(lorvane::bench::EscapeName(c.name), c.printed) << c.printed;
}

// The program itself under a file size limit (ulimit -f) that one archive
// member passes: it runs to its end, counts that member instead of
// searching a part of it, and leaves no temporary folder behind.
TEST(BenchProgram, RunsToItsEndUnderAFileSizeLimit) {
    lorvane::testsupport::TempDir tree;
    tree.Write("a.zip", lorvane::testzip::Build(
                            {{"big.txt", "needle\n" + std::string(64 * 1024, 'x'), 0}, {"small.txt", "a needle", 0}}));
    lorvane::testsupport::TempDir temp;
    lorvane::testsupport::TempDir out;
    const std::string program = lorvane::testsupport::BinDir() + "lorvane-bench";
    const std::string printed = out / "printed";
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only the limit: the signal's disposition is the program's own.
        struct rlimit limit {};
        const int fd = ::open(printed.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::dup2(fd, 1) != 1 || ::getrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
        limit.rlim_cur = 16 * 1024;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::setenv("TMPDIR", temp.path().c_str(), 1) != 0) ::_exit(126);
        ::execl(program.c_str(), program.c_str(), "--archives", tree.path().c_str(), "needle", nullptr);
        ::_exit(127);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string text = lorvane::testsupport::ReadFile(printed);
    EXPECT_EQ(text.substr(0, text.rfind("files searched")),
              "1\tT\t" + tree / "a.zip" + "\tsmall.txt\n" +
                  "Not searched: 1 archive member (over the file size limit of this session)\n");
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

// Runs lorvane-bench on `tree` with `temp` as its temporary folder, `data`
// as its data folder and standard error going to `told`; its wait status.
int RunBench(const std::string& tree, const std::string& temp, const std::string& data, const std::string& told) {
    const std::string program = lorvane::testsupport::BinDir() + "lorvane-bench";
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(told.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::dup2(fd, 2) != 2 || ::setenv("TMPDIR", temp.c_str(), 1) != 0 ||
            ::setenv("XDG_DATA_HOME", data.c_str(), 1) != 0) {
            ::_exit(126);
        }
        ::execl(program.c_str(), program.c_str(), tree.c_str(), "needle", nullptr);
        ::_exit(127);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

// A start after a run that was killed while it wrote a file in place: the
// original goes to the kept folder, and the program says where on the first
// line of its standard error, one line whatever the names hold: they are
// escaped as the rows escape them.
TEST(BenchProgram, SaysWhereTheOriginalLeftByAKilledReplaceIs) {
    lorvane::testsupport::TempDir temp;
    lorvane::testsupport::TempDir data;
    lorvane::testsupport::TempDir out;
    ASSERT_FALSE(
        lorvane::testsupport::DeadRunWithCopy(temp.path(), "/home/someone/a\nb\tc.txt", "the original\n").empty());
    const std::string told = out / "stderr";
    const int status = RunBench(out.path(), temp.path(), data.path(), told);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    std::vector<std::string> kept;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(data / "Lorvane/kept", ec)) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(lorvane::testsupport::ReadFile(kept[0]), "the original\n");
    const std::string text = lorvane::testsupport::ReadFile(told);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "Lorvane ended while it was writing \"/home/someone/a\\nb\\tc.txt\"; that file may be incomplete. Its "
              "content from before the replace is kept in \"" +
                  lorvane::bench::EscapeName(kept[0]) + "\".\n");
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));
}

// A message that could not be written to standard error (a full disk) is
// not told: the next start tells it, and the one after no more.
TEST(BenchProgram, TellsTheOriginalAgainWhenStandardErrorTookNothing) {
    lorvane::testsupport::TempDir temp;
    lorvane::testsupport::TempDir data;
    lorvane::testsupport::TempDir out;
    const std::string run = lorvane::testsupport::DeadRunWithCopy(temp.path(), "/home/someone/a.txt", "the original\n");
    ASSERT_FALSE(run.empty());
    ASSERT_TRUE(WIFEXITED(RunBench(out.path(), temp.path(), data.path(), "/dev/full")));
    EXPECT_TRUE(std::filesystem::exists(run)) << "the folder went before its message was told";

    const std::string told = out / "stderr";
    ASSERT_TRUE(WIFEXITED(RunBench(out.path(), temp.path(), data.path(), told)));
    std::vector<std::string> kept;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(data / "Lorvane/kept", ec)) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u) << "kept twice";
    const std::string text = lorvane::testsupport::ReadFile(told);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1),
              "Lorvane ended while it was writing \"/home/someone/a.txt\"; that file may be incomplete. Its content "
              "from before the replace is kept in \"" +
                  kept[0] + "\".\n");
    EXPECT_TRUE(std::filesystem::is_empty(temp.path()));

    ASSERT_TRUE(WIFEXITED(RunBench(out.path(), temp.path(), data.path(), told)));
    EXPECT_EQ(lorvane::testsupport::ReadFile(told).find("Lorvane ended"), std::string::npos);
}

}  // namespace
