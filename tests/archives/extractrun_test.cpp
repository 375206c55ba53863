/*
 * Drives whole extraction runs of a TScriptedExtractor and records every error report through a
 * ReportLog attached in SetUp. Tests script OnWalk to act inside the walk, and Walks counts how
 * often it ran. The tests check what Extract returns and reports when the run stops before the
 * walk, how an exception or a cancel inside the walk ends the run, how settings are normalised
 * when set, and which state changed during a run (cancel flag, archive path, CPU type) is reset.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <stdexcept>

#include "archives/core/errorcodes.h"
#include "archives/detect/zipheaders.h"
#include "tests/archives/scriptedextractor.h"
#include "tests/archives/zipbuilder.h"
#include "tests/support/testsupport.h"

namespace lorvane::arctest {
namespace {

using archives::TArcType;

// Each test gets a fresh temp folder, extractor and log. The log is attached before the test body
// runs, so reports from SetArchiveFile onward are captured.
class ExtractRun : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    TScriptedExtractor x;
    ReportLog log;
    void SetUp() override { log.Attach(x); }
    // Copies the bundled plain.zip into the temp folder as a.zip and returns its path, so a test
    // may delete or alter that copy freely.
    std::string PlainZip() {
        return dir.Write("a.zip", testsupport::ReadFile(testsupport::TestData("archives/plain.zip")));
    }
};

TEST_F(ExtractRun, MissingArchiveReportsFileNotFound) {
    x.SetArchiveFile(dir / "missing.zip");
    // Extract returns the member count, which is 0 because the run stops before any walk. The
    // single report carries an empty file name.
    EXPECT_EQ(x.Extract(), 0);
    ASSERT_EQ(log.Codes(), std::vector<int>{25192});
    EXPECT_EQ(log.items[0].file, "");
    EXPECT_EQ(x.Walks, 0);
}

TEST_F(ExtractRun, ArchiveThatCannotBeOpenedReportsOpenError) {
    const std::string path = PlainZip();
    x.SetArchiveFile(path);
    ::unlink(path.c_str());
    // The archive existed when it was set and was deleted afterwards, so opening it fails. The
    // open error names the archive path as its volume.
    EXPECT_EQ(x.Extract(), 0);
    ASSERT_EQ(log.Codes(), std::vector<int>{25235});
    EXPECT_EQ(log.items[0].volume, path);
    EXPECT_EQ(x.Walks, 0);
}

TEST_F(ExtractRun, ExceptionInTheWalkKeepsTheCountAndEndsTheRunProperly) {
    x.SetArchiveFile(PlainZip());
    int activated = 0, deactivated = 0;
    x.OnActivate = [&](archives::TZipCommon&) { ++activated; };
    x.OnDeactivate = [&](archives::TZipCommon&) { ++deactivated; };
    x.OnWalk = [](TScriptedExtractor& self, std::unique_ptr<archives::TStream32>& archive) {
        EXPECT_TRUE(archive);
        // The count set before the throw survives, so Extract returns 2. The activate and
        // deactivate events each fire exactly once, which shows the exception does not skip the
        // end of the run.
        self.Files() = 2;
        throw std::runtime_error("decoder failure");
    };
    EXPECT_EQ(x.Extract(), 2);
    EXPECT_EQ(activated, 1);
    EXPECT_EQ(deactivated, 1);
}

// Once the cancel flag is set, the plain report and the raise are both logged as 25443, and
// RaiseError returns instead of throwing. A third 25443 is logged after the walk returns.
TEST_F(ExtractRun, CancelTurnsEveryReportInto25443AndRaisesNothing) {
    x.SetArchiveFile(PlainZip());
    bool raised = false;
    x.OnWalk = [&](TScriptedExtractor& self, std::unique_ptr<archives::TStream32>&) {
        self.Files() = 1;
        self.SetCancel(true);
        self.ReportError("m", "", "v", archives::E_CRC_ERROR);
        try {
            self.RaiseError("m", "", "v", archives::E_BAD_BLOCK);
        } catch (const archives::E_RAISE&) {
            raised = true;
        }
    };
    EXPECT_EQ(x.Extract(), 1);
    EXPECT_FALSE(raised);
    EXPECT_EQ(log.Codes(), (std::vector<int>{25443, 25443, 25443}));
}

TEST_F(ExtractRun, RaiseErrorReportsThenThrowsTheCodesText) {
    try {
        // With no run in progress, RaiseError still logs its report first. It then throws E_RAISE
        // with the code's text, not with the message argument.
        x.RaiseError("f", "e", "v", archives::E_STACK_OVERFLOW);
        FAIL() << "no exception";
    } catch (const archives::E_RAISE& e) {
        EXPECT_STREQ(e.what(), "Stack overflow");
    }
    EXPECT_EQ(log.Codes(), std::vector<int>{25305});
}

TEST_F(ExtractRun, ANewRunStartsUncancelled) {
    x.SetArchiveFile(PlainZip());
    // SetCancelFlagForTest sets the flag without any report. The missing archive in the second run
    // must then report 25192, not 25443, which shows a new run clears the flag.
    x.OnWalk = [](TScriptedExtractor& self, std::unique_ptr<archives::TStream32>&) { self.SetCancelFlagForTest(true); };
    x.Extract();
    x.SetArchiveFile(dir / "missing.zip");
    x.Extract();
    EXPECT_EQ(log.Codes(), std::vector<int>{25192});
}

TEST_F(ExtractRun, SettingsAndTheirNormalForms) {
    const struct {
        const char* set;
        std::string read;
    } dirs[] = {{"/T/a.zip", "/T/a.zip/"}, {"/T/b/", "/T/b/"}, {"rel/x", "rel/x/"}};
    for (const auto& d : dirs) {
        x.SetExtractDir(d.set);
        EXPECT_EQ(x.ExtractDir(), d.read);
    }
    x.SetExtractDir("");
    EXPECT_EQ(x.ExtractDir(), "");
    const std::string zip = PlainZip();
    x.SetArchiveFile(zip);
    // Once an archive is set, an empty folder setting reads back as the archive's own folder.
    x.SetExtractDir("");
    EXPECT_EQ(x.ExtractDir(), dir.path());

    x.SetZipCmntBufSize(100);
    // The comment buffer size is clamped: 100 rises to the floor of 2000, and 40000 falls to
    // 32767.
    EXPECT_EQ(x.ZipCmntBufSize(), 2000);
    x.SetZipCmntBufSize(40000);
    EXPECT_EQ(x.ZipCmntBufSize(), 32767);

    x.CpuType = archives::TCpuType::cpt80486;
    x.Extract();
    // A run resets CpuType to cptAuto, whatever it held before.
    EXPECT_EQ(x.CpuType, archives::TCpuType::cptAuto);
}

TEST_F(ExtractRun, ArchivePathComesBackAfterAVolumeChange) {
    const std::string zip = PlainZip();
    x.SetArchiveFile(zip);
    x.OnWalk = [](TScriptedExtractor& self, std::unique_ptr<archives::TStream32>&) {
        EXPECT_EQ(self.CurrentVolume(), self.ArchiveFile());
        // Inside the walk the current volume equals the archive path. Overwriting the path there
        // is undone when the run ends, and the elapsed-time event reports a non-negative value.
        self.ArchiveFileRef() = "/elsewhere/a.z01";
    };
    float elapsed = -1;
    x.OnElapsedTime = [&](archives::TZipCommon&, float seconds) { elapsed = seconds; };
    x.Extract();
    EXPECT_EQ(x.ArchiveFile(), zip);
    EXPECT_GE(elapsed, 0.0f);
}

TEST_F(ExtractRun, EncipheredHeadersWithoutKeyReportOnceAndListNothing) {
    ziptest::Options o;
    // Headers enciphered with a key cannot be listed. The run reports the unsupported-type code
    // once and never walks.
    o.headerKey = archives::TZipKeys{5, 6, 7};
    x.SetArchiveFile(dir.Write("pl.zip", ziptest::Build({{"a.txt", "alpha\n"}}, o)));
    EXPECT_EQ(x.Extract(), 0);
    EXPECT_EQ(log.Codes(), std::vector<int>{25244});
    EXPECT_EQ(x.Walks, 0);
}

TEST_F(ExtractRun, SplitArchivePassesTheDriveCheck) {
    // The multi-volume fixture is detected as atZipMV, walks once and produces no report.
    REQUIRE_SHARED_FIXTURE(path, "zip/split-infozip-stored/Infozip.nocomp.multi.zip");
    x.SetArchiveFile(path);
    ASSERT_EQ(x.ArcType(), TArcType::atZipMV);
    x.Extract();
    EXPECT_EQ(x.Walks, 1);
    EXPECT_TRUE(log.items.empty());
}

TEST_F(ExtractRun, LibraryFormatsRunWithoutAStream) {
    x.SetArchiveFile(dir.Write("a.cab", testsupport::ReadFile(testsupport::TestData("archives/small.cab"))));
    ASSERT_EQ(x.ArcType(), TArcType::atCab);
    // For a cabinet the walk is handed an empty stream pointer, yet it still runs once.
    x.OnWalk = [](TScriptedExtractor&, std::unique_ptr<archives::TStream32>& archive) { EXPECT_FALSE(archive); };
    x.Extract();
    EXPECT_EQ(x.Walks, 1);
}

}  // namespace
}  // namespace lorvane::arctest
