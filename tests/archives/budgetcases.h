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

// A member that does not fit is refused whole, before anything of it is
// written, and the members after it that fit are extracted.
inline std::vector<Case> Cases() {
    using archives::TPassOverReason;
    Case member{"a member declares more than a member may hold", {}, {kA, kMissing, kC}, {TPassOverReason::poTooLarge}};
    member.budget.maxMemberBytes = 1000;
    Case archive{"the archive's budget runs out",
                 {},
                 {kA, kMissing, kMissing},
                 {TPassOverReason::poTooLarge, TPassOverReason::poTooLarge}};
    archive.budget.maxArchiveBytes = 1000;
    Case disk{"the disk keeps its free space",
              {},
              {kMissing, kMissing, kMissing},
              {TPassOverReason::poNoRoom, TPassOverReason::poNoRoom, TPassOverReason::poNoRoom}};
    disk.budget.roomAt = Room(0);
    Case small{"a small disk takes what fits above its reserve", {}, {kA, kMissing, kC}, {TPassOverReason::poNoRoom}};
    small.budget.roomAt = Room(1000);
    Case share{"the archive's share of the room", {}, {kA, kMissing, kC}, {TPassOverReason::poNoRoom}};
    share.budget.shareBytes = 1300;
    return {member, archive, disk, small, share};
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
