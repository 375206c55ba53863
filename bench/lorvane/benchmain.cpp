// Runs one search from the command line and prints its rows and totals.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "app/adapters/standardservices.h"
#include "app/search/matchlist.h"
#include "app/search/searchengine.h"
#include "bench/lorvane/benchoptions.h"
#include "bench/lorvane/benchoutput.h"
#include "platform/files/filesizesignal.h"
#include "platform/files/runfolder.h"
#include "platform/process/endsignals.h"
#include "platform/text/cp1252.h"

namespace {

// Answers the engine without a window: messages go to stderr, password
// prompts take the given passwords in order and then Cancel, and a signal
// that ends the program stops the search as the window's Stop does.
class BenchHost : public lorvane::app::search::SearchHost {
public:
    // Keeps its own copy of the passwords and an index into them, so a host made afresh for each
    // run offers them again from the first.
    BenchHost(std::vector<std::string> passwords, lorvane::app::search::SearchEngine& engine)
        : passwords_(std::move(passwords)), engine_(engine) {}

    // Each call checks for a caught end signal and, if there is one, asks the engine to stop.
    void PumpMessages() override {
        if (lorvane::platform::EndSignal() != 0) engine_.Stop();
    }

    void ShowMessage(lorvane::app::search::MessageKind, const std::string& caption, const std::string& text) override {
        // After an end signal, messages are dropped rather than printed.
        if (lorvane::platform::EndSignal() != 0) return;
        // Caption and text are converted from ANSI to UTF-8 for the terminal.
        std::cerr << lorvane::platform::AnsiToUtf8(caption) << ": " << lorvane::platform::AnsiToUtf8(text) << "\n";
    }
    // The prompt's texts are ignored. Each call hands out the next password once, and after the
    // last one every call returns nullopt.
    std::optional<std::string> AskPassword(const std::string&, const std::string&, const std::string&) override {
        if (next_ >= passwords_.size()) return std::nullopt;
        return passwords_[next_++];
    }

private:
    std::vector<std::string> passwords_;
    lorvane::app::search::SearchEngine& engine_;
    size_t next_ = 0;
};

// Reads the executable's path from /proc and keeps it up to and including the last '/', so
// "/opt/x/bench" gives "/opt/x/". readlink does not terminate the buffer, hence the explicit
// length; a failure falls back to "./".
std::string ProgramFolder() {
    char buf[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return "./";
    std::string path(buf, static_cast<size_t>(n));
    return path.substr(0, path.rfind('/') + 1);
}

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives mebibytes of peak resident memory.
double PeakMegabytes() {
    struct rusage ru {};
    ::getrusage(RUSAGE_SELF, &ru);
    return static_cast<double>(ru.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    lorvane::platform::IgnoreFileSizeSignal();
    std::string error;
    // argv[0] is left out; ParseArguments sees only the arguments.
    const auto options = lorvane::bench::ParseArguments(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!options) {
        std::cerr << "lorvane-bench: " << error << "\n" << lorvane::bench::kUsage;
        return 2;
    }
    // Help is looked at only after parsing succeeded; ParseArguments returns at --help without
    // reading what follows.
    if (options->help) {
        std::cout << lorvane::bench::kUsage;
        return 0;
    }
    // End signals are caught from here on, so EndSignal can report them during the sweep and the
    // searches.
    lorvane::platform::CatchEndSignals();
    try {
        // One line each, its names escaped as the rows' are; told once it is
        // out on standard error, else the next start tells it again.
        lorvane::platform::SweepRunFolders({}, [](const std::string& message) {
            std::cerr << lorvane::bench::EscapeName(message) << "\n";
            std::cerr.flush();
            return !std::cerr.fail();
        });
        // The run folder is handed to the engine and is removed here by hand before an end signal
        // is raised again.
        lorvane::platform::RunFolder temp;
        lorvane::app::search::SearchEngine engine(temp, ProgramFolder(), lorvane::app::adapters::StandardServices());
        double fastest = -1;
        // Every run searches the same request with the same engine. Only the fastest time is kept,
        // and the rows printed are those the engine holds after the last run.
        for (int run = 0; run < options->repeat; ++run) {
            BenchHost host(options->passwords, engine);
            const auto started = std::chrono::steady_clock::now();
            const lorvane::app::search::SearchOutcome outcome = engine.Search(options->request, host);
            // An end signal during a search removes the run folder before the signal is raised
            // again.
            if (const int sig = lorvane::platform::EndSignal()) {
                temp.Remove();
                lorvane::platform::RaiseEndSignal(sig);
            }
            const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            // A search that did not start ends the program with code 1, before anything is written
            // to standard output.
            if (outcome == lorvane::app::search::SearchOutcome::NotStarted) return 1;
            if (fastest < 0 || seconds < fastest) fastest = seconds;
        }
        // Output is gathered in one string, written whenever it passes 1 MiB (1,048,576 bytes),
        // and written once more at the end.
        std::string out;
        lorvane::app::search::MatchListSettings settings;
        for (const lorvane::app::search::TResultRow& row : engine.Rows()) {
            // Each row line is tab-separated: matches, file type, escaped folder, escaped name. A
            // member of an archive shows its member name; any other row shows its file name.
            const bool member = !row.MemberPath.empty();
            out += row.NumMatches + "\t" + row.FileType + "\t" + lorvane::bench::EscapeName(row.Directory) + "\t" +
                   lorvane::bench::EscapeName(member ? row.MemberName : row.FileName) + "\n";
            // With --rows, each file is followed by its matching lines, each as a line number and
            // the line in UTF-8.
            if (options->rows) {
                lorvane::app::search::TMatchRows matches;
                try {
                    lorvane::app::search::BuildMatchRows(row, engine.PcreRegEx1(), engine.Services(), settings,
                                                         matches);
                } catch (const std::exception& e) {
                    std::cerr << e.what() << "\n";
                }
                for (const lorvane::app::search::TMatchRowView m : matches) {
                    out.append(m.LineNumber)
                        .append("\t")
                        .append(lorvane::platform::AnsiToUtf8(m.LineText))
                        .append("\n");
                    if (out.size() > (1u << 20)) {
                        std::fwrite(out.data(), 1, out.size(), stdout);
                        out.clear();
                    }
                }
            }
            if (out.size() > (1u << 20)) {
                std::fwrite(out.data(), 1, out.size(), stdout);
                out.clear();
            }
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        // Files passed over are listed before the totals, when there are any.
        if (!engine.PassedOver().Empty()) std::printf("%s\n", engine.PassedOver().Text().c_str());
        // The seconds are those of the fastest run; peak memory covers the whole process.
        std::printf("files searched %lld, files with matches %lld, matches %lld, seconds %.3f, peak memory %.1f MB\n",
                    static_cast<long long>(engine.FilesSearched()), static_cast<long long>(engine.FilesWithMatches()),
                    static_cast<long long>(engine.TotalMatches()), fastest, PeakMegabytes());
    } catch (const std::exception& e) {
        std::cerr << "lorvane-bench: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
