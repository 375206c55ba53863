// Opens a generated text file (200 MB by default, lines of about 60
// characters, a match every 3,000 lines) in the file viewer and selects its
// row in the main window, on the offscreen platform. Prints the time to open
// the viewer and to show the row's matches, the peak resident memory while
// the viewer opens, and the resident memory after the window is closed
// against before it was opened. Exits 1 when a figure misses its bound:
// opening within the given seconds (default 8), peak at most five times the
// file's size above the start, retained at most 100 MB, the row at most
// 1.5 s. Build it optimised:
//   viewer_bench [folder] [megabytes] [open-seconds]
#include <malloc.h>
#include <unistd.h>

#include <QApplication>
#include <QItemSelectionModel>
#include <QTreeView>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/gui/filelistmodel.h"
#include "app/search/pcreregex.h"
#include "bench/common/commandline.h"
#include "platform/files/filesizesignal.h"
#include "tests/app/gui/fakeservices.h"
#include "views/fileviewer/fileviewer.h"

namespace {

constexpr int kLinesPerMatch = 3000;
constexpr double kMb = 1024.0 * 1024.0;

std::string Generate(const std::string& folder, int64_t bytes) {
    const std::string path = folder + "/viewer-bench.txt";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::string buffer;
    int64_t written = 0;
    for (int64_t line = 0; written < bytes; ++line) {
        std::string text = "Line " + std::to_string(line) + " of the generated text, filler words here";
        if (line % kLinesPerMatch == kLinesPerMatch / 2) text += " with the needle in it";
        text += '\n';
        written += static_cast<int64_t>(text.size());
        buffer += text;
        if (buffer.size() > (1u << 20)) {
            out << buffer;
            buffer.clear();
        }
    }
    out << buffer;
    return path;
}

// Resident and peak resident memory of the process, in bytes.
int64_t StatusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string word;
    while (in >> word) {
        if (word == key) {
            int64_t kb = 0;
            in >> kb;
            return kb * 1024;
        }
    }
    return -1;
}
int64_t Resident() { return StatusKb("VmRSS:"); }
int64_t Peak() { return StatusKb("VmHWM:"); }
// Starts the peak over from the current resident size.
void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

constexpr char kUsage[] =
    "usage: viewer_bench [FOLDER] [MEGABYTES] [OPEN-SECONDS]\n"
    "  opens a generated text file of MEGABYTES (200), written into FOLDER\n"
    "  (/tmp), in the file viewer and checks the time and memory bounds\n"
    "  (opening within OPEN-SECONDS, 8).\n";

int main(int argc, char** argv) {
    lorvane::platform::IgnoreFileSizeSignal();
    lorvane::bench::AnswerOptions(argc, argv, kUsage);
    const std::string folder = argc > 1 ? argv[1] : "/tmp";
    const int64_t megabytes = argc > 2 ? std::atoll(argv[2]) : 200;
    const double openBound = argc > 3 ? std::atof(argv[3]) : 8.0;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + LORVANE_OFFSCREEN_CONFIG);
    }
    lorvane::testsupport::TempDir config;
    qputenv("LORVANE_CONFIG_DIR", QByteArray::fromStdString(config.path()));
    QApplication app(argc, argv);

    const std::string path = Generate(folder, megabytes * 1024 * 1024);
    const int64_t size = megabytes * 1024 * 1024;

    lorvane::guitest::Window win;
    win.Make();
    lorvane::TfrmMain& w = *win.w;
    win.Show();
    lorvane::app::search::TPcreRegEx& p = w.PcreRegEx1();
    p.SetRegEx("needle");
    p.SetOptions(lorvane::app::search::preCaseLess | lorvane::app::search::preUnGreedy);
    lorvane::app::search::TResultRow r;
    const size_t slash = path.find_last_of('/');
    r.Directory = path.substr(0, slash + 1);
    r.FileName = path.substr(slash + 1);
    r.FileType = "T";
    r.Size = size;
    r.FileSize = std::to_string(size);
    r.NumMatches = "1";
    r.Matches = 1;
    w.FileRows().SetRows({r});
    w.FileToView = path;
    Ui(w).lstFiles1->selectionModel()->select(w.FileRows().index(0, 0),
                                              QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);

    // The first selection also pays for the fonts' first use; the second is
    // what every later click costs.
    auto t0 = std::chrono::steady_clock::now();
    w.lstFiles1Click();
    QApplication::processEvents();
    const double firstRowSeconds = Seconds(t0);
    t0 = std::chrono::steady_clock::now();
    w.lstFiles1Click();
    QApplication::processEvents();
    const double rowSeconds = Seconds(t0);

    malloc_trim(0);
    const int64_t before = Resident();
    ResetPeak();
    t0 = std::chrono::steady_clock::now();
    double openSeconds = 0;
    {
        lorvane::TfrmViewer viewer(w, &w);
        viewer.setWindowTitle(QStringLiteral("File Viewer - ") + QString::fromStdString(path));
        viewer.TargetLine = kLinesPerMatch / 2 + 1;
        const double made = Seconds(t0);
        viewer.show();  // the first show loads the file
        const double loaded = Seconds(t0);
        QApplication::processEvents();
        viewer.repaint();
        openSeconds = Seconds(t0);
        std::printf("  window made %.2f s, file loaded %.2f s, painted %.2f s\n", made, loaded, openSeconds);
        viewer.cmdNextClick();
        viewer.close();
        QApplication::processEvents();
    }
    QApplication::processEvents();
    const int64_t peak = Peak();
    const int64_t after = Resident();

    std::printf("file             %8.1f MB\n", size / kMb);
    std::printf("row selected     %8.2f s (the first time %.2f s)\n", rowSeconds, firstRowSeconds);
    std::printf("viewer opened    %8.2f s\n", openSeconds);
    std::printf("resident before  %8.1f MB\n", before / kMb);
    std::printf("peak while open  %8.1f MB (%.2f x the file above before)\n", peak / kMb,
                static_cast<double>(peak - before) / static_cast<double>(size));
    std::printf("resident after   %8.1f MB (%+.1f MB)\n", after / kMb, (after - before) / kMb);
    unlink(path.c_str());
    const bool ok = rowSeconds <= 1.5 && openSeconds <= openBound && peak - before <= 5 * size &&
                    after - before <= 100 * 1024 * 1024;
    return ok ? 0 : 1;
}
