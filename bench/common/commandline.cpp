/*
 * Looks for --help or -h in a first pass, so help wins even after an unknown option; a second pass
 * ends the program with code 2 on any other argument that starts with '-'.
 */
#include "bench/common/commandline.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace lorvane::bench {

void AnswerOptions(int argc, const char* const* argv, const char* usage) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(usage, stdout);
            std::exit(0);
        }
    }
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-') {
            std::fprintf(stderr, "%s: unknown option %s\n%s", argv[0], argv[i], usage);
            std::exit(2);
        }
    }
}

}  // namespace lorvane::bench
