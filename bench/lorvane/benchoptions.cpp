/*
 * Turns the bench program's arguments into a BenchOptions. Options fill the search request, the
 * password list and the run settings, and exactly two positional arguments become the folder and
 * the search text. Dates are checked against the calendar, and the folder must exist before it is
 * made absolute. On any error the parse returns nothing and leaves a message in `error`.
 */
#include "bench/lorvane/benchoptions.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace lorvane::bench {

const char kUsage[] =
    "usage: lorvane-bench [options] FOLDER SEARCH-TEXT\n"
    "  --files MASKS  --exclude MASKS  --subdirs  --archives  --password P\n"
    "  --case  --words  --literal  --no-text  --no-binary\n"
    "  --from YYYY-MM-DD  --to YYYY-MM-DD  --rows  --repeat N  --help\n";

namespace {

// The caller has already checked that the month is 1 to 12. February gets 29 days in a year
// divisible by 4, except in centuries not divisible by 400.
int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

std::optional<app::search::CalendarDate> ParseDate(const std::string& text) {
    int y = 0;
    int m = 0;
    int d = 0;
    char tail = 0;
    // sscanf returns 4 when anything follows the day, so only exactly three numbers pass. Fields
    // of up to 4, 2 and 2 digits are read, so a one-digit month or day is also taken.
    if (std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) != 3) return std::nullopt;
    // Rejects a year below 1, day 0, month 13 or day 31 of a 30-day month; February 29 passes only
    // in a leap year.
    if (y < 1 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m)) return std::nullopt;
    return app::search::CalendarDate{y, m, d};
}

// A relative path is joined to the working directory with one '/' between them, and "." gives the
// directory itself with a trailing '/'. If the working directory cannot be read, the path comes
// back unchanged.
std::string Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char buf[4096];
    if (::getcwd(buf, sizeof buf) == nullptr) return path;
    std::string cwd = buf;
    if (cwd.back() != '/') cwd += '/';
    return path == "." ? cwd : cwd + path;
}

}  // namespace

std::optional<BenchOptions> ParseArguments(const std::vector<std::string>& args, std::string& error) {
    BenchOptions o;
    std::vector<std::string> positional;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the value and moves i past it. When the option is the last
        // argument, it fails with "needs a value".
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        // --help returns at once, so later arguments are neither checked nor required.
        if (a == "--help") {
            o.help = true;
            return o;
        } else if (a == "--files") {
            if (!value(o.request.fileSpec)) return std::nullopt;
        } else if (a == "--exclude") {
            if (!value(o.request.exclude)) return std::nullopt;
        } else if (a == "--password") {
            if (!value(v)) return std::nullopt;
            o.passwords.push_back(v);
        } else if (a == "--from" || a == "--to") {
            if (!value(v)) return std::nullopt;
            const auto date = ParseDate(v);
            if (!date) {
                error = "bad date: " + v;
                return std::nullopt;
            }
            o.request.dateRange = true;
            (a == "--from" ? o.request.fromDate : o.request.toDate) = date;
        } else if (a == "--repeat") {
            if (!value(v)) return std::nullopt;
            // atoi gives 0 for text that is not a number, so such a count fails the check below.
            o.repeat = std::atoi(v.c_str());
            if (o.repeat < 1) {
                error = "bad repeat count: " + v;
                return std::nullopt;
            }
        } else if (a == "--subdirs") {
            o.request.includeSubdirs = true;
        } else if (a == "--archives") {
            o.request.searchArchives = true;
        } else if (a == "--case") {
            o.request.caseSensitive = true;
        } else if (a == "--words") {
            o.request.wholeWords = true;
        } else if (a == "--literal") {
            o.request.literal = true;
        } else if (a == "--no-text") {
            o.request.textFiles = false;
        } else if (a == "--no-binary") {
            o.request.binaryFiles = false;
        } else if (a == "--rows") {
            o.rows = true;
        } else if (a == "--") {
            // Everything after "--" is positional, even arguments that start with dashes.
            positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        } else if (a.size() > 2 && a.compare(0, 2, "--") == 0) {
            error = "unknown option " + a;
            return std::nullopt;
        } else {
            positional.push_back(a);
        }
    }
    // Exactly two positional arguments are needed: the folder, then the search text.
    if (positional.size() != 2) {
        error = "expected FOLDER and SEARCH-TEXT";
        return std::nullopt;
    }
    struct stat st {};
    // stat follows symbolic links, so a link to a folder is accepted as a folder.
    if (::stat(positional[0].c_str(), &st) != 0) {
        error = "no such folder: " + positional[0];
        return std::nullopt;
    }
    if (!S_ISDIR(st.st_mode)) {
        error = "not a folder: " + positional[0];
        return std::nullopt;
    }
    // The engine gets the absolute path, while the node text keeps the folder as typed.
    o.request.folder = Absolute(positional[0]);
    o.request.selectedNodeText = positional[0];
    // As typed in the window: UTF-8, which the engine turns into its pattern.
    o.request.searchText = positional[1];
    return o;
}

}  // namespace lorvane::bench
