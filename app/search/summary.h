// The status text at the end of a search.
#pragma once

#include <cstdint>
#include <string>

namespace lorvane::app::search {

// " Found 1 match in 2 files of 5 searched - elapsed time 0.3 seconds", or
// with " - search canceled" after a Stop. The seconds use the locale's
// decimal separator.
std::string SummaryText(int64_t totalMatches, int64_t filesWithMatches, int64_t filesSearched, bool canceled,
                        double elapsedSeconds);

}  // namespace lorvane::app::search
