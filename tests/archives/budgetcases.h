// The budget cases every extractor is tried on: three members a (600
// bytes), b (2000) and c (600), and what each bound leaves of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archives/component/zipcommon.h"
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
    std::vector<archives::TPassOverReason> passedOver;
};

// A disk whose room above its reserve is always `room`.
inline archives::TRoomQuery Room(uint64_t room) {
    return [room](const std::string&) { return std::optional<uint64_t>(room); };
}

// The default budget with what `set` changes.
template <class Set>
archives::TExtractBudget Budget(Set set) {
    archives::TExtractBudget budget;
    set(budget);
    return budget;
}

// A member that does not fit is refused whole, before anything of it is
// written, and the members after it that fit are extracted.
inline std::vector<Case> Cases() {
    using archives::TExtractBudget;
    using archives::TPassOverReason;
    return {
        {"a member declares more than a member may hold",
         Budget([](TExtractBudget& b) { b.maxMemberBytes = 1000; }),
         {kA, kMissing, kC},
         {TPassOverReason::poTooLarge}},
        {"the archive's budget runs out",
         Budget([](TExtractBudget& b) { b.maxArchiveBytes = 1000; }),
         {kA, kMissing, kMissing},
         {TPassOverReason::poTooLarge, TPassOverReason::poTooLarge}},
        {"the disk keeps its free space",
         Budget([](TExtractBudget& b) { b.roomAt = Room(0); }),
         {kMissing, kMissing, kMissing},
         {TPassOverReason::poNoRoom, TPassOverReason::poNoRoom, TPassOverReason::poNoRoom}},
        {"a small disk takes what fits above its reserve",
         Budget([](TExtractBudget& b) { b.roomAt = Room(1000); }),
         {kA, kMissing, kC},
         {TPassOverReason::poNoRoom}},
        {"the archive's share of the room",
         Budget([](TExtractBudget& b) { b.shareBytes = 1300; }),
         {kA, kMissing, kC},
         {TPassOverReason::poNoRoom}},
    };
}

// The reasons the component tells OnPassOver, in turn.
inline void RecordPassOvers(archives::TZipCommon& component, std::vector<archives::TPassOverReason>& into) {
    component.OnPassOver = [&into](archives::TZipCommon&, const std::string&, archives::TPassOverReason reason) {
        into.push_back(reason);
    };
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
