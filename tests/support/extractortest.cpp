/*
 * Backs the extractor fixture's queries: CodesOf and CountOf read the recorded OnError reports,
 * while Exists and Read look at what extraction left below out/.
 */
#include "tests/support/extractortest.h"

#include <sys/stat.h>

namespace lorvane::testsupport {

std::vector<int> CodesOf(const std::vector<ExtractReport>& reports) {
    std::vector<int> codes;
    for (const ExtractReport& r : reports) codes.push_back(r.code);
    return codes;
}

bool ExtractedFolder::Exists(const std::string& relative) const {
    struct stat st {};
    return ::lstat((out() + relative).c_str(), &st) == 0;
}

std::string ExtractedFolder::Read(const std::string& relative) const {
    return Exists(relative) ? ReadFile(out() + relative) : "<missing>";
}

int ExtractedFolder::CountOf(int code) const {
    int n = 0;
    // The comparison adds as 0 or 1, so n counts the matching reports.
    for (const ExtractReport& r : reports) n += r.code == code;
    return n;
}

}  // namespace lorvane::testsupport
