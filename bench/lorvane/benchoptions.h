// The command line of lorvane-bench:
//   lorvane-bench [options] FOLDER SEARCH-TEXT
// with the window's options --files MASKS, --exclude MASKS, --subdirs,
// --archives, --password P (repeatable), --case, --words, --literal,
// --no-text, --no-binary, --from YYYY-MM-DD, --to YYYY-MM-DD, and --rows,
// --repeat N, --help. The search text is taken as UTF-8, as the window's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/search/searchrequest.h"

namespace lorvane::bench {

struct BenchOptions {
    app::search::SearchRequest request;
    std::vector<std::string> passwords;
    bool rows = false;
    int repeat = 1;
    bool help = false;  // --help: the usage is asked for, nothing else is read
};

// Parses argv; nullopt with `error` set on bad usage, a folder that is not
// there or an impossible date.
std::optional<BenchOptions> ParseArguments(const std::vector<std::string>& args, std::string& error);

extern const char kUsage[];

}  // namespace lorvane::bench
