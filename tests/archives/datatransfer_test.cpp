/*
 * Tests how the scripted extractor moves member data to an output stream. It covers stored copies,
 * deciphering, short writes, full disks and size budgets, plus CRC checks and progress for skipped
 * members. Each test drives the extractor directly or through an OnWalk hook run by Extract.
 * ReportLog, attached in SetUp, gathers every reported code so the tests can count them. The
 * recording stream stands in for the output file, keeping each write's size and cutting writes
 * short on demand.
 */
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>

#include "archives/core/crc.h"
#include "archives/core/errorcodes.h"
#include "archives/core/zipcipher.h"
#include "tests/archives/scriptedextractor.h"
#include "tests/support/testsupport.h"

namespace lorvane::arctest {
namespace {

// Records the size of every write; optionally fails after `limit` bytes.
class TRecordingStream : public archives::TStream32 {
public:
    std::vector<int> writes;
    std::string data;
    // -1 means no limit. Otherwise the total kept never passes limit, and the write that reaches
    // it is cut short and sets the error.
    int64_t limit = -1;
    // The code LastError gives for the cut write. EIO unless a test sets ENOSPC to act like a full
    // disk.
    int error = EIO;
    int Read(void*, int) override { return 0; }
    // lastError_ is cleared first, so only the call that was cut reports an error. For example,
    // with limit 40000, 32768 bytes already held and count 32768, n becomes 7232.
    int Write(const void* buffer, int count) override {
        lastError_ = 0;
        writes.push_back(count);
        int n = count;
        if (limit >= 0 && static_cast<int64_t>(data.size()) + n > limit) {
            n = static_cast<int>(limit - static_cast<int64_t>(data.size()));
            lastError_ = error;
        }
        data.append(static_cast<const char*>(buffer), static_cast<size_t>(n));
        return n;
    }
    // Ignores its arguments and answers with the current end of the recorded data.
    int64_t Seek(int64_t, int) override { return static_cast<int64_t>(data.size()); }
    int LastError() const override { return lastError_; }

private:
    int lastError_ = 0;
};

// progress collects each (byFile, byArchive) percent pair from OnProgress. pumps counts calls of
// the Pump hook, which the copy loop makes once per block.
class DataTransfer : public ::testing::Test {
protected:
    TScriptedExtractor x;
    ReportLog log;
    std::vector<std::pair<int, int>> progress;
    int pumps = 0;
    void SetUp() override {
        log.Attach(x);
        x.OnProgress = [this](archives::TZipCommon&, uint8_t byFile, uint8_t byArchive) {
            progress.emplace_back(byFile, byArchive);
        };
        x.Pump = [this] { ++pumps; };
    }
};

// A pattern that does not repeat every byte, so a dropped, doubled or reordered block shows in the
// comparison.
std::string Bytes(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 31 + 7);
    return s;
}

// 70000 bytes go out as 32768 + 32768 + 4464. After the first block, 32768 / 70000 is 46.8%, which
// rounds to 47. Both percentages match because TotalPacked and BytesRemaining both equal the
// member size.
TEST_F(DataTransfer, StoredCopyMovesBlocksOf32KAndReportsEach) {
    const std::string member = Bytes(70000);
    archives::TMemoryStream32 archive(std::vector<uint8_t>(member.begin(), member.end()));
    TRecordingStream out;
    archives::TMemberInfo info;
    info.uncompressedSize = member.size();
    x.TotalPacked() = 70000;
    x.BytesRemaining() = 70000;
    x.RunningCrc32 = 0xFFFFFFFFu;
    EXPECT_EQ(x.CopyStoredData(archive, &out, info, 32), 0);
    EXPECT_EQ(out.writes, (std::vector<int>{32768, 32768, 4464}));
    EXPECT_TRUE(out.data == member);
    // The register is left raw after the copy, so it is complemented before comparing it with the
    // one-shot CRC.
    EXPECT_EQ(~x.RunningCrc32, archives::Crc32Of(member.data(), member.size()));
    ASSERT_EQ(progress.size(), 3u);
    EXPECT_EQ(progress[0], std::make_pair(47, 47));
    EXPECT_EQ(progress[2], std::make_pair(100, 100));
    EXPECT_EQ(pumps, 3);
}

// The member claims 5000 bytes, but the archive holds only 1000. The copy returns the 4000 it
// could not deliver and writes nothing in their place.
TEST_F(DataTransfer, StoredCopyOfATruncatedMemberStopsWithoutPadding) {
    const std::string member = Bytes(1000);
    archives::TMemoryStream32 archive(std::vector<uint8_t>(member.begin(), member.end()));
    TRecordingStream out;
    archives::TMemberInfo info;
    info.uncompressedSize = 5000;
    EXPECT_EQ(x.CopyStoredData(archive, &out, info, 32), 4000);
    EXPECT_EQ(out.data.size(), 1000u);
}

// Bit 0 of flag marks the member as encrypted. Without the extractor's cipher keyed with the same
// password, the output would be the enciphered bytes.
TEST_F(DataTransfer, EncryptedStoredCopyIsDecipheredInTheWriteStep) {
    x.SetArchiveFile(testsupport::TestData("archives/plain.zip"));  // a ZIP: the PKWARE cipher applies
    std::string member = "secret member data";
    archives::TZipCipher writer;
    writer.InitKeys("pw");
    writer.EncipherBuffer(reinterpret_cast<uint8_t*>(member.data()), member.size());
    archives::TMemoryStream32 archive(std::vector<uint8_t>(member.begin(), member.end()));
    TRecordingStream out;
    archives::TMemberInfo info;
    info.flag = 1;
    info.uncompressedSize = member.size();
    x.Cipher().InitKeys("pw");
    x.CopyStoredData(archive, &out, info, 32);
    EXPECT_EQ(out.data, "secret member data");
}

// With limit 40000, the first write of 32768 goes through whole. The second is cut to 7232 with
// EIO, and no third write is tried. Code 25136 is reported once, carrying the archive file as its
// volume. Of the two files in the run, one is counted as extracted.
TEST_F(DataTransfer, ShortWriteIsReportedOnceAndUncounted) {
    x.SetArchiveFile(testsupport::TestData("archives/plain.zip"));
    x.Files() = 2;
    const std::string member = Bytes(70000);
    archives::TMemoryStream32 archive(std::vector<uint8_t>(member.begin(), member.end()));
    TRecordingStream out;
    out.limit = 40000;
    archives::TMemberInfo info;
    info.uncompressedSize = member.size();
    // The rest of the member is let go, as with every member cut short.
    EXPECT_THROW(x.CopyStoredData(archive, &out, info, 32), archives::EBudgetCut);
    EXPECT_EQ(log.Codes(), std::vector<int>{25136});
    EXPECT_EQ(log.items[0].volume, x.ArchiveFile());
    EXPECT_EQ(x.FilesExtracted(), 1);
    EXPECT_EQ(out.writes.size(), 2u);
}

// Three members are written inside Extract. Only the second hits a 2-byte limit with ENOSPC. That
// raises, reports 25160 with the member's output path and volume "0", and shows its message once.
// The count of extracted members starts over after the error.
TEST_F(DataTransfer, DiskFullRaisesAndRestartsTheCount) {
    testsupport::TempDir dir;
    x.SetArchiveFile(dir.Write("a.zip", testsupport::ReadFile(testsupport::TestData("archives/plain.zip"))));
    x.SetExtractDir(dir / "out");
    std::vector<std::string> shown;
    struct Notifier : archives::TArchiveNotifier {
        std::vector<std::string>* shown;
        void ShowMessage(const std::string& text) override { shown->push_back(text); }
    } notifier;
    notifier.shown = &shown;
    x.Notifier = &notifier;
    // The hook catches each raise itself, so the walk goes on to member 2 rather than ending
    // Extract.
    x.OnWalk = [](TScriptedExtractor& self, std::unique_ptr<archives::TStream32>&) {
        const std::string data = "member";
        for (int member = 0; member < 3; ++member) {
            self.BuildOutputFileName(std::string("m").append(std::to_string(member)));
            ASSERT_TRUE(self.BeginMember(false));
            TRecordingStream out;
            if (member == 1) {
                out.limit = 2;
                out.error = ENOSPC;
            }
            try {
                self.WriteOutput(&out, reinterpret_cast<const uint8_t*>(data.data()), 6, true, 32);
            } catch (const archives::E_RAISE& e) {
                self.ShowMessage(e.what());  // as the ZIP extractor does, then on to the next member
            }
        }
    };
    EXPECT_EQ(x.Extract(), 1);  // only the member after the disk-full error counts
    ASSERT_EQ(log.Codes(), std::vector<int>{25160});
    EXPECT_EQ(log.items[0].file, x.ArchiveFile());
    EXPECT_EQ(log.items[0].ext, dir / "out/m1");
    EXPECT_EQ(log.items[0].volume, "0");
    EXPECT_EQ(shown, std::vector<std::string>{"Disk full"});
}

// On Linux, writes to /dev/full fail with ENOSPC. The test therefore sees a real disk-full
// condition, which raises a plain E_RAISE rather than the budget's EBudgetCut, and still reports
// 25160.
TEST_F(DataTransfer, RealFullDeviceIsDiskFull) {
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0) GTEST_SKIP() << "no /dev/full";
    auto out = archives::TFileStream32::Adopt(fd);
    const uint8_t b[4] = {1, 2, 3, 4};
    try {
        x.WriteOutput(out.get(), b, 4, false, 0);
        ADD_FAILURE() << "no full-disk report";
    } catch (const archives::E_RAISE& e) {
        // A disk that is really full keeps its box.
        EXPECT_EQ(dynamic_cast<const archives::EBudgetCut*>(&e), nullptr);
    }
    EXPECT_EQ(log.Codes(), std::vector<int>{25160});
}

// Members that may say less than they write: the write step itself holds
// every bound, stopping each member where the bound falls and telling the
// tally why, with EBudgetCut rather than the full disk's box.
TEST_F(DataTransfer, TheBudgetCutsWritesWhereItFalls) {
    using archives::TPassOverReason;
    // written holds what reached each member's stream, diskFullReports is how many E_DISK_FULL
    // codes the log should hold, and passedOver lists the reasons handed to OnPassOver.
    struct Case {
        const char* what;
        archives::TExtractBudget budget;
        uint64_t declared;
        std::vector<size_t> written;  // of each of three members of 600 bytes
        int diskFullReports;
        std::vector<TPassOverReason> passedOver;
    };
    // A member may hold 250 bytes. Writing in blocks of 100, each member stops halfway through its
    // third block.
    archives::TExtractBudget member;
    member.maxMemberBytes = 250;
    // The run may write 1000 bytes in all. The first 600-byte member fits, the second stops at
    // 400, and the third writes nothing.
    archives::TExtractBudget archive;
    archive.maxArchiveBytes = 1000;
    archives::TExtractBudget disk;
    // Reports no free room at any path, so each member declaring 600 bytes is refused before it
    // writes anything.
    disk.roomAt = [](const std::string&) { return std::optional<uint64_t>(0); };
    // Gives the same numbers as the run budget, 600, 400 and 0, but with poNoRoom as the reason.
    archives::TExtractBudget share;
    share.shareBytes = 1000;
    const std::vector<TPassOverReason> large3(3, TPassOverReason::poTooLarge);
    const Case cases[] = {
        {"members that write past what a member may hold", member, 100, {250, 250, 250}, 3, large3},
        {"members that declare more than a member may hold", member, 600, {0, 0, 0}, 3, large3},
        {"the run's budget", archive, 100, {600, 400, 0}, 2, {2, TPassOverReason::poTooLarge}},
        {"a member that declares more than the run has left",
         archive,
         600,
         {600, 0, 0},
         2,
         {2, TPassOverReason::poTooLarge}},
        {"the disk's free space", disk, 600, {0, 0, 0}, 3, {3, TPassOverReason::poNoRoom}},
        {"the archive's share of the room", share, 100, {600, 400, 0}, 2, {2, TPassOverReason::poNoRoom}},
    };
    testsupport::TempDir dir;
    x.SetArchiveFile(dir.Write("a.zip", testsupport::ReadFile(testsupport::TestData("archives/plain.zip"))));
    x.SetExtractDir(dir / "out");
    dir.MakeDir("out");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the log, budget and hooks on each case keeps one case's reports out of the
        // next.
        log.items.clear();
        x.Budget = c.budget;
        std::vector<TPassOverReason> passedOver;
        x.OnPassOver = [&](archives::TZipCommon&, const std::string&, TPassOverReason reason) {
            passedOver.push_back(reason);
        };
        std::vector<size_t> written;
        x.OnWalk = [&](TScriptedExtractor& self, std::unique_ptr<archives::TStream32>&) {
            const std::string block(100, 'm');
            for (int m = 0; m < 3; ++m) {
                TRecordingStream out;
                // Zero is pushed before the budget check, so a member refused up front still shows
                // as 0 bytes written.
                written.push_back(0);
                if (!self.MemberWithinBudget(c.declared, 0)) continue;
                try {
                    for (int b = 0; b < 6; ++b)
                        self.WriteOutput(&out, reinterpret_cast<const uint8_t*>(block.data()), 100, true, 32);
                } catch (const archives::E_RAISE& e) {
                    // Every cut carries the disk-full code but the EBudgetCut type, which tells a
                    // budget stop from a real full disk.
                    EXPECT_EQ(e.Code(), archives::E_DISK_FULL);
                    EXPECT_NE(dynamic_cast<const archives::EBudgetCut*>(&e), nullptr);
                }
                written.back() = out.data.size();
            }
        };
        x.Extract();
        EXPECT_EQ(written, c.written);
        EXPECT_EQ(log.Codes(), std::vector<int>(static_cast<size_t>(c.diskFullReports), archives::E_DISK_FULL));
        EXPECT_EQ(passedOver, c.passedOver);
    }
}

// CheckCrc accepts either the complemented value or the raw register. A mismatch reports 25151 to
// the log when there is no OnEnd. Once OnEnd is set, only OnEnd hears of it with pass false. With
// the cancel flag set, even a matching CRC fails.
TEST_F(DataTransfer, CrcTest) {
    const std::string abc = "abc";
    x.RunningCrc32 = 0xFFFFFFFFu;
    x.UpdateCrc(32, reinterpret_cast<const uint8_t*>(abc.data()), 3);
    EXPECT_EQ(~x.RunningCrc32, 0x352441C2u);
    EXPECT_TRUE(x.CheckCrc(32, 0x352441C2u));     // complemented register
    EXPECT_TRUE(x.CheckCrc(32, x.RunningCrc32));  // raw register
    EXPECT_TRUE(log.items.empty());
    EXPECT_FALSE(x.CheckCrc(32, 0x12345678u));
    EXPECT_EQ(log.Codes(), std::vector<int>{25151});
    std::vector<bool> ends;
    x.OnEnd = [&](archives::TZipCommon&, const std::string&, bool pass) { ends.push_back(pass); };
    EXPECT_FALSE(x.CheckCrc(32, 0x12345678u));
    EXPECT_EQ(ends, std::vector<bool>{false});
    EXPECT_EQ(log.items.size(), 1u);  // OnEnd alone hears of it
    x.SetCancelFlagForTest(true);
    EXPECT_FALSE(x.CheckCrc(32, 0x352441C2u));
}

// A skipped member of 50 bytes counts as finished. Its own progress is 100%, and the archive's is
// 50 of 200, which is 25%.
TEST_F(DataTransfer, SkippedMemberCountsAsDone) {
    x.TotalUnpacked() = 200;
    x.BytesRemaining() = 200;
    archives::TMemberInfo info;
    info.uncompressedSize = 50;
    x.SkipMemberProgress(info);
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0], std::make_pair(100, 25));
}

}  // namespace
}  // namespace lorvane::arctest
