#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "platform/files/freespace.h"
#include "platform/files/runfolder.h"
#include "tests/support/testsupport.h"

using namespace lorvane::platform;
namespace fs = std::filesystem;

TEST(RunFolder, PrivateAndRemovedWithContentButNotLinkTargets) {
    lorvane::testsupport::TempDir outside;
    const std::string keep = outside.Write("keep.txt", "x");
    std::string path;
    {
        RunFolder run(outside.path());
        path = run.path();
        ASSERT_EQ(path.back(), '/');
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);

        const std::string f1 = run.MakeTempFile("PDF");
        const std::string f2 = run.MakeTempFile("PDF");
        EXPECT_NE(f1, f2);
        EXPECT_EQ(f1.rfind(path + "PDF", 0), 0u);
        EXPECT_TRUE(fs::exists(f1));

        const std::string a = run.MakeUniqueFolder("mail.zip");
        const std::string b = run.MakeUniqueFolder("mail.zip");
        EXPECT_NE(a, b);
        EXPECT_TRUE(a.ends_with("/mail.zip/"));
        fs::create_symlink(outside.path(), a + "link");
    }
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(fs::exists(keep));
}

// A folder marked to be kept outlives its run, content and all.
TEST(RunFolder, KeptFolderStays) {
    lorvane::testsupport::TempDir outside;
    std::string path;
    {
        RunFolder run(outside.path());
        path = run.path();
        lorvane::testsupport::WriteFile(path + "RPL-original", "the only copy");
        ASSERT_TRUE(run.Keep());
    }
    EXPECT_EQ(lorvane::testsupport::ReadFile(path + "RPL-original"), "the only copy");
    EXPECT_TRUE(fs::exists(path + kKeepMarker));
}

TEST(FreeSpace, ReserveScalesWithTheDiskAndFolderNotMadeYetCounts) {
    constexpr uint64_t MiB = uint64_t{1} << 20;
    const struct {
        uint64_t size;
        uint64_t reserve;
    } cases[] = {{512 * MiB, 512 * MiB / 10}, {10240 * MiB, 1024 * MiB}, {4096 * MiB * 1024, 1024 * MiB}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(ReserveBytes(DiskSpace{0, c.size}), c.reserve) << c.size;

    // Others write to the same disk meanwhile: only what cannot move is checked.
    lorvane::testsupport::TempDir dir;
    const auto disk = DiskSpaceAt(dir.path() + "/not/made/yet");
    ASSERT_TRUE(disk.has_value());
    EXPECT_GT(disk->sizeBytes, 0u);
    const auto room = RoomAboveReserve(dir.path() + "/not/made/yet");
    ASSERT_TRUE(room.has_value());
    EXPECT_LE(*room, disk->sizeBytes - ReserveBytes(*disk));
}
