// The budget cases every extractor is tried on: three members a (600
// bytes), b (2000) and c (600), and what each bound leaves of them; and
// the ends that cut a member short while it is written.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archives/component/zipcommon.h"
#include "archives/core/errorcodes.h"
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

// The same, with the system's error told with each (0 for none).
inline void RecordPassOvers(archives::TZipCommon& component, std::vector<archives::TPassOverReason>& into,
                            std::vector<int>& errors) {
    component.OnPassOver = [&into, &errors](archives::TZipCommon& sender, const std::string&,
                                            archives::TPassOverReason reason) {
        into.push_back(reason);
        errors.push_back(sender.PassOverError());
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

// Members cut short: a long member b between a and c meets, once kCutAt
// bytes of it are written, an end that none of the bounds foresaw. A
// failed write leaves the room for c; a bound lowered to kCutAt bytes after
// a leaves none. Every failed write is met alike, whatever its error.
inline const std::string kLong(100000, 'b');
inline constexpr int64_t kCutAt = 40000;

struct CutCase {
    const char* what;
    int error;                                             // the write past kCutAt fails with it; 0: it does not fail
    std::function<void(archives::TExtractBudget&)> lower;  // what the budget becomes once b's file is made
    std::vector<std::string> found;                        // a, b, c as extracted
    std::vector<archives::TPassOverReason> passedOver;
    bool diskFull;                     // a disk that is really full: the ZIP extractor's box
    int code = archives::E_DISK_FULL;  // reported once for each member passed over
    int systemError = 0;               // told with each member passed over
    bool countStartsAgain = true;      // Extract's count after the cut; else b alone is not counted
};

inline std::vector<CutCase> CutCases() {
    using archives::TExtractBudget;
    using archives::TPassOverReason;
    const uint64_t upToTheCut = kA.size() + kCutAt;
    const std::vector<std::string> roomForC = {kA, kMissing, kC};
    const std::vector<std::string> noRoomForC = {kA, kMissing, kMissing};
    return {
        {"the disk fills", ENOSPC, nullptr, roomForC, {TPassOverReason::poNoRoom}, true},
        {"the disk quota runs out", EDQUOT, nullptr, roomForC, {TPassOverReason::poNoRoom}, true},
        {"the file size limit", EFBIG, nullptr, roomForC, {TPassOverReason::poFileSizeLimit}, false},
        {"the archive's bound, lowered",
         0,
         [upToTheCut](TExtractBudget& b) { b.maxArchiveBytes = upToTheCut; },
         noRoomForC,
         {TPassOverReason::poTooLarge, TPassOverReason::poTooLarge},
         false},
        {"the archive's share of the room, lowered",
         0,
         [upToTheCut](TExtractBudget& b) { b.shareBytes = upToTheCut; },
         noRoomForC,
         {TPassOverReason::poNoRoom, TPassOverReason::poNoRoom},
         false},
        {"the write fails",
         EIO,
         nullptr,
         roomForC,
         {TPassOverReason::poWriteFailed},
         false,
         archives::E_WRITE_ERROR,
         EIO,
         false},
    };
}

// A member's file that takes `limit` bytes, then fails with `error`.
class TFailingStream : public archives::TStream32 {
public:
    TFailingStream(std::unique_ptr<archives::TStream32> file, int64_t limit, int error)
        : file_(std::move(file)), left_(limit), error_(error) {}
    int Read(void* buffer, int count) override { return file_->Read(buffer, count); }
    int Write(const void* buffer, int count) override {
        const int n = file_->Write(buffer, static_cast<int>(std::min<int64_t>(count, std::max<int64_t>(left_, 0))));
        left_ -= n;
        lastError_ = n < count ? error_ : file_->LastError();
        return n;
    }
    int64_t Seek(int64_t offset, int origin) override { return file_->Seek(offset, origin); }
    int LastError() const override { return lastError_; }

private:
    std::unique_ptr<archives::TStream32> file_;
    int64_t left_;
    int error_;
    int lastError_ = 0;
};

// An extractor whose member named b... meets `cut` once its file is made.
template <class Extractor>
class TCutShort : public Extractor {
public:
    const CutCase* cut = nullptr;

    bool CreateOutputFile(std::unique_ptr<archives::TStream32>& out, const std::string& path) override {
        if (!Extractor::CreateOutputFile(out, path)) return false;
        if (!cut || !out || path.compare(path.rfind('/') + 1, 1, "b") != 0) return true;
        if (cut->lower) cut->lower(this->Budget);
        if (cut->error != 0) out = std::make_unique<TFailingStream>(std::move(out), kCutAt, cut->error);
        return true;
    }
};

}  // namespace lorvane::budgettest
