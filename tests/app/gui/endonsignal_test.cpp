// The end of the program by SIGTERM: in the window (in this process, which
// the signal's handling then leaves with the default action: one signal per
// test program), and in the built program and benchmark as child processes.
#include "app/gui/endonsignal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/gui/fakeservices.h"
#include "tests/support/deadrun.h"
#include "tests/support/testzip.h"

namespace {

namespace fs = std::filesystem;

// An archive whose one member (96 MiB of one letter) takes a while to
// extract: the signal comes in the middle of it. Packed a mebibyte at a
// time, so that the member is never held whole.
void WriteLargeArchive(const lorvane::testsupport::TempDir& dir) {
    constexpr int kMebibytes = 96;
    const std::string block(size_t{1} << 20, 'a');
    z_stream z{};
    ASSERT_EQ(deflateInit2(&z, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    lorvane::testzip::Member m;
    m.name = "large.txt";
    m.packed.emplace();
    uLong crc = crc32(0, nullptr, 0);
    char out[1 << 16];
    for (int i = 0; i < kMebibytes; ++i) {
        const auto* bytes = reinterpret_cast<const Bytef*>(block.data());
        crc = crc32(crc, bytes, static_cast<uInt>(block.size()));
        z.next_in = const_cast<Bytef*>(bytes);
        z.avail_in = static_cast<uInt>(block.size());
        do {
            z.next_out = reinterpret_cast<Bytef*>(out);
            z.avail_out = sizeof out;
            deflate(&z, i + 1 == kMebibytes ? Z_FINISH : Z_NO_FLUSH);
            m.packed->append(out, sizeof out - z.avail_out);
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    m.crc = static_cast<uint32_t>(crc);
    m.statedSize = uint64_t{kMebibytes} << 20;
    dir.Write("large.zip", lorvane::testzip::Build({m}));
}

// A file of more than 1 MiB somewhere below `folder`: an extraction under way.
bool ExtractionUnderWay(const std::string& folder) {
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        if (it->is_regular_file(ec) && it->file_size(ec) > (uintmax_t{1} << 20)) return true;
    }
    return false;
}

// The run folders in `folder`, made or being made (Qt puts a folder of its
// own there too).
std::vector<std::string> RunFolders(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        if (name.find("lorvane-") != std::string::npos) names.push_back(name);
    }
    return names;
}

// Starts `program` with `args` and the variables `env` added to this
// process's environment.
pid_t Start(std::string program, std::vector<std::string> args, const std::vector<std::string>& env) {
    std::vector<std::string> vars = env;
    for (char** e = environ; *e != nullptr; ++e) vars.emplace_back(*e);
    std::vector<char*> argv{program.data()}, envp;
    for (std::string& a : args) argv.push_back(a.data());
    for (std::string& v : vars) envp.push_back(v.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0) return -1;
    return pid;
}

// Waits for `ready` (up to a minute), then sends SIGTERM and waits for the
// end; the wait status, or -1 when the program had to be killed.
int TerminateWhen(pid_t pid, const std::function<bool()>& ready) {
    int status = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!ready() && std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;  // ended on its own
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kill(pid, SIGTERM);
    while (std::chrono::steady_clock::now() < until) {
        if (waitpid(pid, &status, WNOHANG) == pid) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

bool EndedByTerm(int status) { return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM; }

}  // namespace

TEST(EndOnSignal, WindowEndsTheSearchAsStopDoesShowsNoBoxAndLeavesItsLoops) {
    lorvane::testsupport::TempDir dir;
    WriteLargeArchive(dir);
    lorvane::guitest::Environment env;
    lorvane::TEndOnSignal endOnSignal;
    lorvane::guitest::Window win;
    win.Make({QString::fromStdString(dir.path())});
    endOnSignal.Attach(*win.w);
    win.Show();
    lorvane::TfrmMain* w = win.w.get();

    // The signal comes while the member is being written.
    QTimer trigger;
    QObject::connect(&trigger, &QTimer::timeout, [&] {
        if (!ExtractionUnderWay(w->TempFolder)) return;
        trigger.stop();
        kill(getpid(), SIGTERM);
    });
    trigger.start(1);
    Ui(w).chkSearchZip->setChecked(true);
    Ui(w).cboSearch->setEditText(QStringLiteral("no such text"));
    QTest::mouseClick(Ui(w).cmdSearch, Qt::LeftButton);

    EXPECT_FALSE(trigger.isActive()) << "the extraction was never seen under way";
    EXPECT_TRUE(Ui(w).pnlStatus->text().endsWith(QStringLiteral(" - search canceled")))
        << Ui(w).pnlStatus->text().toStdString();
    // Not even "No matches found".
    EXPECT_TRUE(win.prompts->messages.empty()) << win.prompts->Texts().join('|').toStdString();
    // Every loop is left, and one opened now (a box) returns at once.
    QEventLoop loop;
    QTimer::singleShot(5000, &loop, [&loop] { loop.exit(2); });
    EXPECT_NE(loop.exec(), 2);
    // The folder goes only once the loops are left (endOnSignal.Finish).
    EXPECT_TRUE(fs::exists(w->TempFolder));
}

TEST(EndOnSignal, ProgramLeftInItsStartupNoticeRemovesItsRunFolderAndEndsBySignal) {
    lorvane::testsupport::TempDir temp, config;
    const pid_t pid = Start(lorvane::testsupport::BinDir() + "lorvane", {},
                            {"TMPDIR=" + temp.path(), "LORVANE_CONFIG_DIR=" + config.path()});
    ASSERT_GT(pid, 0);
    // A fresh settings file: the notice is up, a modal box, once the run
    // folder is there and a moment has passed.
    const auto made = std::chrono::steady_clock::time_point::max();
    auto seen = made;
    const int status = TerminateWhen(pid, [&] {
        if (seen == made && !RunFolders(temp.path()).empty()) seen = std::chrono::steady_clock::now();
        return seen != made && std::chrono::steady_clock::now() - seen > std::chrono::seconds(1);
    });
    EXPECT_TRUE(EndedByTerm(status)) << status;
    EXPECT_TRUE(RunFolders(temp.path()).empty());
}

TEST(EndOnSignal, BenchEndsTheExtractionRemovesItsRunFolderAndEndsBySignal) {
    lorvane::testsupport::TempDir dir, temp;
    WriteLargeArchive(dir);
    const pid_t pid = Start(lorvane::testsupport::BinDir() + "lorvane-bench",
                            {"--archives", dir.path(), "no such text"}, {"TMPDIR=" + temp.path()});
    ASSERT_GT(pid, 0);
    const int status = TerminateWhen(pid, [&] { return ExtractionUnderWay(temp.path()); });
    EXPECT_TRUE(EndedByTerm(status)) << status;
    EXPECT_TRUE(RunFolders(temp.path()).empty());
}

// The real window ended by a signal while its box says where a killed
// Replace's original is kept: the box closed by the end counts for nothing,
// and the next start tells it again.
TEST(EndOnSignal, ProgramLeftInTheBoxOfAKeptOriginalLeavesItToTheNextStart) {
    lorvane::testsupport::TempDir temp, config, data;
    const std::string run = lorvane::testsupport::DeadRunWithCopy(temp.path(), "/home/someone/a.txt", "the original\n");
    ASSERT_FALSE(run.empty());
    const pid_t pid =
        Start(lorvane::testsupport::BinDir() + "lorvane", {},
              {"TMPDIR=" + temp.path(), "LORVANE_CONFIG_DIR=" + config.path(), "XDG_DATA_HOME=" + data.path()});
    ASSERT_GT(pid, 0);
    // The box is up once the original is kept and a moment has passed; the
    // window's own run folder comes only after it.
    const std::string keptFolder = data / "Lorvane/kept";
    const auto made = std::chrono::steady_clock::time_point::max();
    auto seen = made;
    const int status = TerminateWhen(pid, [&] {
        std::error_code ec;
        if (seen == made && !fs::is_empty(keptFolder, ec) && !ec) seen = std::chrono::steady_clock::now();
        return seen != made && std::chrono::steady_clock::now() - seen > std::chrono::seconds(1);
    });
    EXPECT_TRUE(EndedByTerm(status)) << status;
    std::vector<std::string> kept;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(keptFolder, ec)) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u);
    const lorvane::testsupport::ScopedEnv dataHome("XDG_DATA_HOME", data.path());
    EXPECT_EQ(lorvane::testsupport::TellingSweep(temp.path()),
              std::vector<std::string>{"Lorvane ended while it was writing \"/home/someone/a.txt\"; that file may be "
                                       "incomplete. Its content from before the replace is kept in \"" +
                                       kept[0] + "\"."});
    EXPECT_TRUE(RunFolders(temp.path()).empty());
}
