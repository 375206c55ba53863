/*
 * Exercises how an extractor finds the next volume of a multi-part set. It covers RAR and cabinet
 * neighbours looked up beside the archive, matches that ignore case, asking OnNextVolume until the
 * file exists, split-ZIP naming, spanned disks that end without any event, and RAR wide-name
 * decoding. Each test starts from a copy of a plain ZIP at set/x.zip, whose folder is where bare
 * volume names are resolved.
 */
#include <gtest/gtest.h>

#include "archives/component/diskspann.h"
#include "tests/archives/scriptedextractor.h"
#include "tests/support/testsupport.h"

namespace lorvane::arctest {
namespace {

class Volumes : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    TScriptedExtractor x;
    ReportLog log;
    void SetUp() override {
        // The log is attached before anything runs so that every report of the test lands in it.
        log.Attach(x);
        x.SetArchiveFile(dir.Write("set/x.zip", testsupport::ReadFile(testsupport::TestData("archives/plain.zip"))));
    }
};

TEST_F(Volumes, NextVolumeOfRarAndCabSets) {
    dir.Write("set/x.r00", "volume");
    std::string name = "x.r00";  // a bare name is looked for beside the archive
    // VolumeNumber starts at -1, and the first successful call sets it to 0. The failing calls
    // below must leave it at 0.
    EXPECT_EQ(x.VolumeNumber(), -1);
    EXPECT_TRUE(x.NextVolume(name, 1));
    EXPECT_EQ(name, dir / "set/x.r00");
    EXPECT_EQ(x.VolumeNumber(), 0);
    const struct {
        std::string name;
        int id;
        int code;
        const char* ext;
    } failures[] = {{"x.r00", 1000, 25251, ""}, {"", 1, 25245, ""}, {"x.r01", 2, 25270, "OnNextVolume"}};
    for (const auto& f : failures) {
        log.items.clear();
        std::string n = f.name;
        EXPECT_FALSE(x.NextVolume(n, f.id)) << f.code;
        ASSERT_EQ(log.Codes(), std::vector<int>{f.code});
        EXPECT_EQ(log.items[0].ext, f.ext);
    }
    EXPECT_EQ(x.VolumeNumber(), 0);
}

TEST_F(Volumes, NextVolumeIgnoresLetterCase) {
    // Cabinets name their neighbours as written on a system without case.
    const std::string actual = dir.Write("set/split-2.cab", "cabinet");
    std::string name = "Split-2.CAB";
    EXPECT_TRUE(x.NextVolume(name, 1));
    EXPECT_EQ(name, actual);
    std::string other = "Split-3.CAB";
    // Without a matching file, the name is still resolved into the archive's folder but keeps the
    // case as given.
    EXPECT_FALSE(x.NextVolume(other, 2));
    EXPECT_EQ(other, dir / "set/Split-3.CAB");
}

TEST_F(Volumes, NextVolumeAsksItsEventUntilTheFileExists) {
    int asked = 0;
    x.OnNextVolume = [&](archives::TZipCommon&, std::string& name, int, bool exists, bool& cancel) {
        EXPECT_FALSE(exists);
        // The first request is answered by creating the file and returning its path. The second
        // sets cancel, which gives one report and leaves the cancel flag set.
        if (++asked == 1) name = dir.Write("set/found.r01", "v");
        else cancel = true;
    };
    std::string name = "x.r01";
    EXPECT_TRUE(x.NextVolume(name, 2));
    EXPECT_EQ(name, dir / "set/found.r01");
    std::string missing = "x.r02";
    EXPECT_FALSE(x.NextVolume(missing, 3));
    EXPECT_EQ(log.Codes(), std::vector<int>{25443});
    EXPECT_TRUE(x.GetCancel());
}

TEST_F(Volumes, SplitZipNamesAndTheMissingEvent) {
    int counter = 0;
    // The counter advances on each call. With 3 parts, calls 1 and 2 give .z01 and .z02, and the
    // last part keeps the .zip name.
    EXPECT_EQ(x.NextZipVolumeName("/d/x.zip", counter, 3), "/d/x.z01");
    EXPECT_EQ(x.NextZipVolumeName("/d/x.zip", counter, 3), "/d/x.z02");
    EXPECT_EQ(x.NextZipVolumeName("/d/x.zip", counter, 3), "/d/x.zip");
    EXPECT_EQ(archives::ZipVolumeExtension(9), ".z09");
    // Part numbers are padded to two digits but not cut at three.
    EXPECT_EQ(archives::ZipVolumeExtension(100), ".z100");
    counter = 0;
    std::unique_ptr<archives::TStream32> stream;
    // No x.z01 exists beside the archive and no handler is set, so the call fails and reports the
    // name it looked for.
    EXPECT_FALSE(x.NextZipVolume(stream, counter, 3));
    ASSERT_EQ(log.Codes(), std::vector<int>{25270});  // one report: the cancel flag is set silently
    EXPECT_EQ(log.items[0].ext, "OnNextVolume");
    EXPECT_EQ(log.items[0].volume, dir / "set/x.z01");
    EXPECT_TRUE(x.GetCancel());
}

TEST_F(Volumes, SpannedDisksEndAtTheFirstRequestWithoutEvents) {
    archives::TDiskSpannObj disks;
    disks.Init(x);
    std::unique_ptr<archives::TStream32> stream = std::make_unique<archives::TMemoryStream32>();
    EXPECT_FALSE(disks.NextDisk(stream));
    // On failure, the stream passed in ends up empty.
    EXPECT_FALSE(stream);
    ASSERT_EQ(log.Codes(), std::vector<int>{25270});
    EXPECT_EQ(log.items[0].ext, "OnGetZipLastDisk");
    EXPECT_EQ(log.items[0].file, "");
    EXPECT_TRUE(x.GetCancel());
}

TEST_F(Volumes, RarUnicodeName) {
    const std::string field = std::string("b\0", 2) + std::string("\x04\x40\x10\x62", 4);
    std::u16string wide;
    // The field holds ANSI "b", a zero byte, then the packed encoding. It decodes to U+0410 then
    // "b", which the UTF-8 form writes as D0 90 then "b".
    x.DecodeRarUnicodeName(field, static_cast<uint16_t>(field.size()), wide);
    EXPECT_EQ(wide, u"\u0410b");
    EXPECT_EQ(x.DecodeRarUnicodeNameUtf8(field, static_cast<uint16_t>(field.size())),
              "\xD0\x90"
              "b");
    // With no bytes after the zero separator, the wide name comes back empty, replacing the
    // earlier result.
    x.DecodeRarUnicodeName(std::string("b\0", 2), 2, wide);
    EXPECT_EQ(wide, u"");
}

}  // namespace
}  // namespace lorvane::arctest
