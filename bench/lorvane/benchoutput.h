// What lorvane-bench prints: one row per line with tab-separated fields, so
// a file name is written with its control characters escaped (\t, \n, \xHH)
// and its backslashes doubled, and every row stays one line.
#pragma once

#include <string>
#include <string_view>

namespace lorvane::bench {

std::string EscapeName(std::string_view name);

}  // namespace lorvane::bench
