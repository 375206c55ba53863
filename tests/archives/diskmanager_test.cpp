/*
 * Tests how TDiskManager checks that an archive's folder can be reached before use. A report
 * lambda records every reported file, extension, volume and code. A not-ready handler may fix the
 * problem and ask for a retry by clearing cancel. Disk numbers are read from volume labels.
 */
#include "archives/core/diskmanager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/support/testsupport.h"

namespace lorvane::archives {
namespace {

struct Report {
    std::string file, ext, vol;
    int code;
};

class DiskManagerTest : public ::testing::Test {
protected:
    std::vector<Report> reports;
    TDiskCommon::Report report = [this](const std::string& f, const std::string& e, const std::string& v, int c) {
        reports.push_back({f, e, v, c});
    };
};

TEST_F(DiskManagerTest, ReachableFolderIsAFixedDiskAndNothingIsCreated) {
    testsupport::TempDir dir;
    const std::string archive = dir.Write("x.zip", "data");
    TDiskManager dm;
    EXPECT_TRUE(dm.CheckPathDrive(archive, {}, {}, report));
    EXPECT_EQ(dm.DriveType, TDiskManager::dtFixed);
    EXPECT_EQ(dm.DiskNumber, 0);
    EXPECT_TRUE(reports.empty());
    // Only x.zip is in the folder afterwards, so the check created no file or directory.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
}

TEST_F(DiskManagerTest, UnreachableFolderReports25170) {
    testsupport::TempDir dir;
    TDiskManager dm;
    EXPECT_FALSE(dm.CheckPathDrive(dir / "gone/x.zip", {}, {}, report));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, 25170);
    // The report names the missing folder with its trailing slash, with "0" in the extension and
    // volume fields.
    EXPECT_EQ(reports[0].file, dir / "gone/");
    EXPECT_EQ(reports[0].ext, "0");
    EXPECT_EQ(reports[0].vol, "0");
}

TEST_F(DiskManagerTest, NotReadyHandlerRetriesOrCancels) {
    testsupport::TempDir dir;
    TDiskManager dm;
    int calls = 0;
    // The handler makes the folder and asks for another try.
    const auto fix = [&](TDiskCommon&, bool& cancel) {
        ++calls;
        dir.MakeDir("late");
        cancel = false;
    };
    EXPECT_TRUE(dm.CheckPathDrive(dir / "late/x.zip", fix, {}, report));
    EXPECT_EQ(calls, 1);
    // This handler leaves cancel as CheckPathDrive passed it. The check then fails with report
    // 25443 and no 25170.
    const auto give_up = [&](TDiskCommon&, bool&) { ++calls; };
    EXPECT_FALSE(dm.CheckPathDrive(dir / "never/x.zip", give_up, {}, report));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].code, 25443);
}

TEST(DiskManager, DiskNumberFromLabel) {
    // Only a label of "PKBACK# " followed by all digits gives a number. Trailing letters, another
    // label or no digits give 0.
    EXPECT_EQ(TDiskManager::DiskNumberFromLabel("PKBACK# 003"), 3);
    EXPECT_EQ(TDiskManager::DiskNumberFromLabel("PKBACK# 3a"), 0);
    EXPECT_EQ(TDiskManager::DiskNumberFromLabel("BACKUP"), 0);
    EXPECT_EQ(TDiskManager::DiskNumberFromLabel("PKBACK# "), 0);
}

}  // namespace
}  // namespace lorvane::archives
