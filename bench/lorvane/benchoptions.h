// The command line of lorvane-bench:
//   lorvane-bench [options] FOLDER SEARCH-TEXT
// with the window's options --files MASKS, --exclude MASKS, --subdirs,
// --archives, --password P (repeatable), --case, --words, --literal,
// --no-text, --no-binary, --from YYYY-MM-DD, --to YYYY-MM-DD, and --rows,
// --repeat N.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "searchrequest.h"

namespace bench {

struct BenchOptions {
    search::SearchRequest request;
    std::vector<std::string> passwords;
    bool rows = false;
    int repeat = 1;
};

// Parses argv; nullopt with `error` set on bad usage.
std::optional<BenchOptions> ParseArguments(const std::vector<std::string>& args, std::string& error);

extern const char kUsage[];

}  // namespace bench
