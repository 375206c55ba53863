#include "app/search/summary.h"

#include <cmath>

#include "platform/locale/locale.h"

namespace lorvane::app::search {

std::string SummaryText(int64_t totalMatches, int64_t filesWithMatches, int64_t filesSearched, bool canceled,
                        double elapsedSeconds) {
    std::string s = " Found " + std::to_string(totalMatches) + (totalMatches == 1 ? " match" : " matches") + " in " +
                    std::to_string(filesWithMatches) + (filesWithMatches == 1 ? " file" : " files") + " of " +
                    std::to_string(filesSearched) + " searched";
    if (canceled) return s + " - search canceled";
    // Rounded to tenths by hand: the C library's decimal point follows
    // whatever locale the process set, the text follows the program's.
    const long long tenths = elapsedSeconds > 0 ? std::llround(elapsedSeconds * 10) : 0;
    const std::string seconds =
        std::to_string(tenths / 10) + platform::Locale().decimalSeparator + std::to_string(tenths % 10);
    return s + " - elapsed time " + seconds + " seconds";
}

}  // namespace lorvane::app::search
