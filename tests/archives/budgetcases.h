// The budget cases every extractor is tried on: three members a (600
// bytes), b (2000) and c (600), and what each bound leaves of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "archives/core/extractbudget.h"
#include "tests/support/testsupport.h"

namespace lorvane::budgettest {

inline const std::string kA(600, 'a');
inline const std::string kB(2000, 'b');
inline const std::string kC(600, 'c');
inline const char kMissing[] = "<missing>";

struct Case {
    const char* what;
    archives::TExtractBudget budget;
    std::vector<std::string> written;  // a, b, c as extracted; kMissing: no file
};

inline std::vector<Case> Cases() {
    Case member{"a member declares more than a member may hold", {}, {kA, kMissing, kC}};
    member.budget.maxMemberBytes = 1000;
    // Writing stops at the budget and what was written stays; nothing after
    // it is extracted.
    Case archive{"the archive's budget runs out", {}, {kA, std::string(400, 'b'), kMissing}};
    archive.budget.maxArchiveBytes = 1000;
    Case disk{"the disk keeps its free space", {}, {kMissing, kMissing, kMissing}};
    disk.budget.minFreeBytes = UINT64_MAX;
    return {member, archive, disk};
}

// Members a, b and c (each name followed by `suffix`) as found in `folder`.
inline std::vector<std::string> Found(const std::string& folder, const std::string& suffix = "") {
    std::vector<std::string> found;
    for (const char* name : {"a", "b", "c"}) {
        const std::string path = folder + name + suffix;
        found.push_back(std::filesystem::exists(path) ? testsupport::ReadFile(path) : kMissing);
    }
    return found;
}

}  // namespace lorvane::budgettest
