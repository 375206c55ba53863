// archive_bombs make FOLDER
//     writes overlap.zip, member10g.zip and sharedfolder.cab into FOLDER
//     (those already there are kept).
// archive_bombs extract ARCHIVE [TEMP-PARENT]
//     extracts ARCHIVE as the search's archive phase does, into a run folder
//     under TEMP-PARENT (the system's temporary folder by default), and
//     prints the seconds, the bytes left in the extraction folder (as files
//     and as disk blocks), the boxes the user would have seen and the peak
//     memory. The run folder is removed on exit.
#include <sys/resource.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/adapters/archivecomponents.h"
#include "app/search/filekind.h"
#include "app/search/searchhost.h"
#include "app/search/searchservices.h"
#include "bench/archivebombs/bombwriters.h"
#include "bench/common/commandline.h"
#include "platform/files/filesizesignal.h"
#include "platform/files/runfolder.h"

namespace {

namespace fs = std::filesystem;

class BombHost : public lorvane::app::search::SearchHost {
public:
    std::vector<std::string> boxes;
    void ShowMessage(lorvane::app::search::MessageKind, const std::string&, const std::string& text) override {
        boxes.push_back(text);
    }
};

double PeakMegabytes() {
    struct rusage ru {};
    getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

int Make(const std::string& folder) {
    fs::create_directories(folder);
    const struct {
        const char* name;
        void (*write)(const std::string&);
    } bombs[] = {
        {"overlap.zip", lorvane::bombs::WriteOverlappingZip},
        {"member10g.zip", lorvane::bombs::WriteHugeMemberZip},
        {"sharedfolder.cab", lorvane::bombs::WriteSharedFolderCabinet},
        {"needles.cab", lorvane::bombs::WriteSharedNeedleCabinet},
    };
    for (const auto& b : bombs) {
        const std::string path = folder + "/" + b.name;
        if (!fs::exists(path)) b.write(path);
        std::printf("%s\t%llu bytes\n", path.c_str(), static_cast<unsigned long long>(fs::file_size(path)));
    }
    return 0;
}

int Extract(const std::string& archive, const std::string& parent) {
    lorvane::platform::RunFolder run(parent);
    const std::string name = fs::path(archive).filename().string();
    lorvane::app::search::ArchiveJob job;
    job.archivePath = fs::absolute(archive).string();
    job.extractDir = run.MakeUniqueFolder(name);
    // A name of no archive extension is taken for a ZIP archive.
    const lorvane::app::search::ArchiveKind kind =
        lorvane::app::search::ArchiveKindOf(lorvane::app::search::UpperExtension(name));
    job.kind = kind == lorvane::app::search::ArchiveKind::None ? lorvane::app::search::ArchiveKind::Zip : kind;
    BombHost host;
    const auto extract = lorvane::app::adapters::MakeArchiveExtractor();
    const auto started = std::chrono::steady_clock::now();
    extract(job, host);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    uintmax_t files = 0, bytes = 0, blocks = 0;
    for (const auto& e : fs::recursive_directory_iterator(job.extractDir)) {
        struct stat st {};
        if (!e.is_regular_file() || ::lstat(e.path().c_str(), &st) != 0) continue;
        ++files;
        bytes += static_cast<uintmax_t>(st.st_size);
        blocks += static_cast<uintmax_t>(st.st_blocks) * 512;
    }
    std::printf("%s\tseconds %.2f\tfiles %ju\tbytes %ju\ton disk %ju\tpeak memory %.1f MB\tboxes", name.c_str(),
                seconds, files, bytes, blocks, PeakMegabytes());
    for (const std::string& b : host.boxes) std::printf(" \"%s\"", b.c_str());
    std::printf("\n");
    return 0;
}

}  // namespace

constexpr char kUsage[] =
    "usage: archive_bombs make FOLDER\n"
    "       archive_bombs extract ARCHIVE [TEMP-PARENT]\n"
    "  writes the archive bombs into FOLDER, or extracts ARCHIVE as the\n"
    "  search's archive phase does and prints time, bytes left and memory.\n";

int main(int argc, char** argv) {
    lorvane::platform::IgnoreFileSizeSignal();
    lorvane::bench::AnswerOptions(argc, argv, kUsage);
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "make") return Make(args[1]);
        if ((args.size() == 2 || args.size() == 3) && args[0] == "extract")
            return Extract(args[1], args.size() == 3 ? args[2] : std::string());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "archive_bombs: %s\n", e.what());
        return 1;
    }
    std::fputs(kUsage, stderr);
    return 2;
}
