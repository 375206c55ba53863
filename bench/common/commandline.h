// The options every bench program answers before it takes its arguments,
// so that an option is never taken for a folder to write into.
#pragma once

namespace lorvane::bench {

// With --help (or -h) anywhere in the arguments, prints `usage` to the
// standard output and ends the program with exit code 0; with any other
// argument that starts with '-', prints the option and `usage` to the
// standard error and ends it with exit code 2. Either way nothing has been
// written. Returns only when no argument is an option.
void AnswerOptions(int argc, const char* const* argv, const char* usage);

}  // namespace lorvane::bench
