/*
 * Exercises the member-output services of the scripted extractor: output-path building, selection,
 * begin and overwrite events, file creation, closing with dates and attributes, and password
 * gating. ExtractStored is the driver. It walks the central directory found by ScanZipEnd and, for
 * each stored member, calls name conversion, selection, BuildOutputFileName, BeginMember,
 * CreateOutputFile, CopyStoredData, CloseOutputFile and CheckCrc in that order. The tests then
 * check what lands on disk. The fixture selects "*.*" and extracts into a temp folder whose name
 * ends in .zip, with root holding that path plus a slash.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>

#include "archives/core/dosdate.h"
#include "archives/core/errorcodes.h"
#include "archives/core/membernames.h"
#include "archives/detect/zipdirectory.h"
#include "platform/zipformat/ziprecords.h"
#include "tests/archives/scriptedextractor.h"
#include "tests/support/testsupport.h"

namespace lorvane::arctest {
namespace {

namespace fs = std::filesystem;

// Lists every non-folder entry below root as a path relative to it. With the iterator's default
// options, folder links are not descended into, while file links are listed.
std::set<std::string> FilesBelow(const std::string& root) {
    std::set<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(root))
        if (!e.is_directory()) files.insert(fs::relative(e.path(), root).string());
    return files;
}

// Extracts the stored members of a ZIP file through the member services, as
// an extractor does: name, selection, begin, create, copy, close, CRC test.
void ExtractStored(TScriptedExtractor& x, archives::TStream32& zip) {
    // ScanZipEnd gives the first central record in d.start. d.sfxOffset is added to every stored
    // local-header offset below.
    const archives::TZipDirectory d = archives::ScanZipEnd(zip);
    ASSERT_TRUE(d.found.Has(archives::THeaderType::htCentral));
    int64_t pos = d.start;
    uint8_t record[platform::zipformat::kCentralHeaderSize];
    for (;;) {
        zip.SetPosition(pos);
        // A short read or a record without the central signature ends the walk, which is how the
        // loop finds the end of the directory.
        if (zip.ReadFully(record, sizeof record) != sizeof record) break;
        const platform::zipformat::CentralHeader c = platform::zipformat::DecodeCentralHeader(record);
        if (c.signature != platform::zipformat::kCentralHeaderSignature) break;
        std::string raw(c.nameLength, '\0');
        zip.ReadFully(raw.data(), c.nameLength);
        // The next record starts after the fixed part plus the name, extra and comment fields. For
        // example, with the 46-byte fixed part, a 5-byte name and 9 extra bytes, pos advances by
        // 60.
        pos += sizeof record + c.nameLength + c.extraLength + c.commentLength;
        const std::string stored = archives::OemToAnsiName(raw, x.TranslateOemChar);
        if (c.method != 0) continue;  // only stored members here
        if (!x.IsMemberSelected(stored, x.FileSpec, x.RecurseDirs, &x.ExcludeSpec)) continue;
        x.StoredNameRef() = stored;
        x.BuildOutputFileName(stored);
        archives::TMemberInfo info;
        info.uncompressedSize = c.uncompressedSize;
        // Bit 0x10 of the external attributes marks a folder. A folder is only created, and only
        // if BeginMember accepts it; it is never copied.
        const bool folder = (c.externalAttributes & 0x10) != 0;
        if (folder) {
            if (x.BeginMember(true)) x.ForceOutputFolder(x.OutputPath());
            continue;
        }
        // A declined file still advances progress by its uncompressed size through
        // SkipMemberProgress.
        if (!x.BeginMember(false)) {
            x.SkipMemberProgress(info);
            continue;
        }
        std::unique_ptr<archives::TStream32> out;
        // When the output cannot be created, the open error is reported against the output path,
        // and Files() is decremented so this member is no longer counted.
        if (!x.CreateOutputFile(out, x.OutputPath())) {
            x.ReportError(x.OutputPath(), "", x.CurrentVolume(), archives::E_OPEN_ERROR);
            --x.Files();
            continue;
        }
        uint8_t local[platform::zipformat::kLocalHeaderSize];
        // The local header is read to find where the data begins, because its name and extra
        // lengths may differ from the central record's.
        zip.SetPosition(c.localHeaderOffset + d.sfxOffset);
        zip.ReadFully(local, sizeof local);
        const platform::zipformat::LocalHeader l = platform::zipformat::DecodeLocalHeader(local);
        zip.Seek(l.nameLength + l.extraLength, archives::soFromCurrent);
        // The running CRC starts at all ones before the copy, and CheckCrc compares the result
        // with the central record's CRC after the file is closed.
        x.RunningCrc32 = 0xFFFFFFFFu;
        x.CopyStoredData(zip, out.get(), info, 32);
        x.CloseOutputFile(out, x.OutputPath(), c.DosDateTime(), c.externalAttributes);
        x.CheckCrc(32, c.crc);
    }
}

// Each test gets a fresh temp folder, a scripted extractor with a report log, and root: the
// extraction folder with a trailing slash, the form OutputPath uses.
class MemberOutput : public ::testing::Test {
protected:
    testsupport::TempDir tmp;
    TScriptedExtractor x;
    ReportLog log;
    std::string root;
    void SetUp() override {
        log.Attach(x);
        x.FileSpec = {"*.*"};
        root = tmp / "run/out.zip/";
        x.SetExtractDir(tmp / "run/out.zip");
    }
    // Copies the fixture into tmp/in under its own file name, so the archive's folder differs from
    // the output folder. It then walks the archive with ExtractStored and returns Extract's member
    // count.
    int Run(const std::string& fixture) {
        x.SetArchiveFile(tmp.Write("in/" + fs::path(fixture).filename().string(),
                                   testsupport::ReadFile(testsupport::TestData(fixture))));
        x.OnWalk = [](TScriptedExtractor& self, std::unique_ptr<archives::TStream32>& archive) {
            ExtractStored(self, *archive);
        };
        return x.Extract();
    }
};

// Drive prefixes, leading separators and '.' and '..' components are dropped, not resolved, and
// backslashes become slashes. A name that leaves nothing, such as ".." or "C:", yields an empty
// path, and colons inside a name are kept.
TEST_F(MemberOutput, OutputPathsStayBelowTheExtractionFolder) {
    x.SetExtractDir("/T/a.zip");
    const struct {
        const char* stored;
        const char* path;
    } cases[] = {
        {"dir\\x.txt", "/T/a.zip/dir/x.txt"},
        {"C:\\data\\x.txt", "/T/a.zip/data/x.txt"},
        {"\\x.txt", "/T/a.zip/x.txt"},
        {"..\\..\\etc\\passwd", "/T/a.zip/etc/passwd"},
        {"a/./b/../c.txt", "/T/a.zip/a/b/c.txt"},
        {"d:rel.txt", "/T/a.zip/rel.txt"},
        {"x\\:colon:.txt", "/T/a.zip/x/:colon:.txt"},
        {"dir\\", "/T/a.zip/dir/"},
        {"..", ""},
        {"C:", ""},
        {"\\", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        x.BuildOutputFileName(c.stored);
        EXPECT_EQ(x.OutputPath(), c.path) << c.stored;
    }
    // With UseStoredDirs off, only the last name component is kept.
    x.UseStoredDirs = false;
    x.BuildOutputFileName("a\\x.txt");
    EXPECT_EQ(x.OutputPath(), "/T/a.zip/x.txt");
}

TEST_F(MemberOutput, EmptyExtractDirTakesTheArchivesFolder) {
    x.SetExtractDir("");
    x.SetArchiveFile(tmp.Write("in/a.zip", testsupport::ReadFile(testsupport::TestData("archives/plain.zip"))));
    // Only this second empty setting, made after an archive is set, resolves to the archive's
    // folder, tmp/in.
    x.SetExtractDir("");
    x.BuildOutputFileName("m.txt");
    EXPECT_EQ(x.OutputPath(), tmp / "in/m.txt");
}

TEST_F(MemberOutput, HostileNamesNeverLeaveTheFolder) {
    // Every member must land inside root, under the cleaned names listed.
    Run("archives/traversal.zip");
    const std::set<std::string> expected = {"evil.txt",   "abs.txt", "win/drive.txt", "a/up.txt",     "dot.txt",
                                            "sub/bs.txt", "rel.txt", "ok/inner.txt",  "x/:colon:.txt"};
    EXPECT_EQ(FilesBelow(root), expected);
    // Nothing anywhere else: only the archive copy and the output folder.
    EXPECT_EQ(FilesBelow(tmp.path()).size(), expected.size() + 1);
    // The file made from the drive-path member holds that path as its content, which shows which
    // entry produced it.
    EXPECT_EQ(testsupport::ReadFile(root + "win/drive.txt"), "C:\\win\\drive.txt");
    EXPECT_EQ(x.FilesExtracted(), 9);
}

TEST_F(MemberOutput, LinksInTheFolderAreNeverFollowed) {
    const std::string outside = tmp.MakeDir("outside");
    const std::string victim = tmp.Write("victim.txt", "keep");
    fs::create_directories(root);
    ASSERT_EQ(::symlink(outside.c_str(), (root + "ok").c_str()), 0);      // a folder link
    ASSERT_EQ(::symlink(victim.c_str(), (root + "dot.txt").c_str()), 0);  // a file link
    Run("archives/traversal.zip");
    // The outside folder stays empty and the outside file keeps its text, so neither link was
    // written through.
    EXPECT_TRUE(fs::is_empty(outside));
    EXPECT_EQ(testsupport::ReadFile(victim), "keep");
    // The file link was replaced by the member; the folder link stopped it.
    EXPECT_FALSE(fs::is_symlink(root + "dot.txt"));
    EXPECT_EQ(testsupport::ReadFile(root + "dot.txt"), "./dot.txt");
    EXPECT_TRUE(fs::is_symlink(root + "ok"));
    // The write through the folder link is refused and reported as E_OPEN_ERROR against
    // ok/inner.txt.
    bool reportedOpen = false;
    for (const Report& r : log.items)
        reportedOpen |= r.code == archives::E_OPEN_ERROR && r.file == root + "ok/inner.txt";
    EXPECT_TRUE(reportedOpen);
}

TEST_F(MemberOutput, RealArchiveGetsFoldersDatesAndNoCrcReports) {
    EXPECT_EQ(Run("archives/plain.zip"), 2);  // a.txt and README; folders are not counted
    EXPECT_TRUE(fs::is_directory(root + "dir"));
    EXPECT_EQ(testsupport::ReadFile(root + "a.txt"), "alpha\n");
    EXPECT_EQ(testsupport::ReadFile(root + "README"), "readme\n");  // selected by "*.*" through the '.' retry
    // No report at all means every stored member passed CheckCrc.
    EXPECT_TRUE(log.items.empty());
    // The modification time is converted back to DOS form, so the check works at DOS two-second
    // resolution.
    struct stat st {};
    ASSERT_EQ(::stat((root + "a.txt").c_str(), &st), 0);
    EXPECT_EQ(archives::UnixToDosDateTime(st.st_mtime), 0x526428C4u);  // 2021-03-04 05:06:08
}

TEST_F(MemberOutput, StoredFoldersAreMadeForFilesAndExistingFilesReplaced) {
    ASSERT_FALSE(x.CreateStoredDirs);
    tmp.Write("run/out.zip/a.txt", "older and longer content");
    // The default overwrite mode replaces the longer existing a.txt completely, so none of its old
    // bytes remain.
    Run("archives/plain.zip");
    EXPECT_EQ(testsupport::ReadFile(root + "a.txt"), "alpha\n");
    // With omSkip nothing is extracted at all, existing or not.
    fs::remove_all(root);
    x.OverwriteMode = archives::TOverwriteMode::omSkip;
    // omSkip skips even members whose target does not exist, so the run counts 0.
    EXPECT_EQ(Run("archives/plain.zip"), 0);
    EXPECT_FALSE(fs::exists(root + "a.txt"));
}

// Each case creates an empty file and closes it with the given attributes. Only bit 0x01 with
// RestoreFileAttr on removes write permission; hidden, system and Unix high bits change nothing.
TEST_F(MemberOutput, OnlyTheReadOnlyAttributeIsApplied) {
    const struct {
        uint32_t attributes;
        bool restore;
        bool writable;
    } cases[] = {
        {0x20, true, true},       {0x01, true, false},
        {0x21, true, false},      {0x06, true, true},  // hidden and system mean nothing here
        {0x81FF0020, true, true},                      // a Unix mode 0777 in the high bits is not applied
        {0xA1FF0020, true, true},                      // nor a symbolic link's
        {0x01, false, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        x.RestoreFileAttr = c.restore;
        const std::string path = root + "f" + std::to_string(n++);
        std::unique_ptr<archives::TStream32> out;
        ASSERT_TRUE(x.CreateOutputFile(out, path));
        x.CloseOutputFile(out, path, 0x526428C4u, c.attributes);
        struct stat st {};
        // lstat makes a link fail S_ISREG instead of being followed.
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << std::hex << c.attributes;
        EXPECT_EQ((st.st_mode & 0222) != 0, c.writable) << std::hex << c.attributes;
        // The mask 07111 covers the set-user, set-group and sticky bits and every execute bit,
        // none of which may be set.
        EXPECT_EQ(st.st_mode & 07111, 0u) << std::hex << c.attributes;
    }
}

TEST_F(MemberOutput, DateFollowsTheDateSetting) {
    // The newest member date is set directly, so daMaxFileDate has a value that differs from the
    // file's own date.
    x.NewestMemberDate() = 0x52643EC4u;
    const struct {
        archives::TDateAttribute setting;
        uint32_t expected;  // 0: the current time
    } cases[] = {{archives::TDateAttribute::daFileDate, 0x526428C4u},
                 {archives::TDateAttribute::daMaxFileDate, 0x52643EC4u},
                 {archives::TDateAttribute::daSysDate, 0}};
    for (const auto& c : cases) {
        x.DateAttribute = c.setting;
        const std::string path = root + "d.txt";
        std::unique_ptr<archives::TStream32> out;
        ASSERT_TRUE(x.CreateOutputFile(out, path));
        const time_t before = std::time(nullptr);
        x.CloseOutputFile(out, path, 0x526428C4u, 0x20);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        // With daSysDate the time comes from the clock, and up to four seconds of drift is allowed
        // from the time taken just before closing.
        if (c.expected) EXPECT_EQ(archives::UnixToDosDateTime(st.st_mtime), c.expected);
        else EXPECT_LE(std::llabs(static_cast<long long>(st.st_mtime - before)), 4);
    }
}

TEST_F(MemberOutput, FailedPasswordCreatesNothing) {
    // For an encrypted member whose password failed, CreateOutputFile returns true with a null
    // stream and puts nothing on disk.
    x.MemberEncrypted() = true;
    x.PasswordFailed() = true;
    std::unique_ptr<archives::TStream32> out;
    EXPECT_TRUE(x.CreateOutputFile(out, root + "secret.txt"));
    EXPECT_FALSE(out);
    EXPECT_FALSE(fs::exists(root + "secret.txt"));
    x.PasswordFailed() = false;
    // An empty path or one outside the extraction folder is refused.
    EXPECT_FALSE(x.CreateOutputFile(out, ""));
    EXPECT_FALSE(x.CreateOutputFile(out, "/etc/elsewhere.txt"));  // outside the folder
}

TEST_F(MemberOutput, BeginMemberEventsAndOverwriteQuestions) {
    x.BuildOutputFileName("dir\\m.txt");
    // A folder passes BeginMember without events and leaves FilesExtracted at 0.
    EXPECT_TRUE(x.BeginMember(true));  // folders pass and are not counted
    EXPECT_EQ(x.FilesExtracted(), 0);
    std::vector<std::pair<std::string, int>> begun;
    // OnBegin sees the name after OnRenameFile changed it and the count this member would get. It
    // accepts only count 1, so the second file is declined.
    x.OnBegin = [&](archives::TZipCommon&, const std::string& name, int count, bool& extract) {
        begun.emplace_back(name, count);
        extract = count == 1;
    };
    x.OnRenameFile = [&](archives::TZipCommon&, const std::string& name, std::string& newName) {
        newName = name + ".renamed";
    };
    EXPECT_TRUE(x.BeginMember(false));
    EXPECT_FALSE(x.BeginMember(false));  // OnBegin declines the second
    ASSERT_EQ(begun.size(), 2u);
    EXPECT_EQ(begun[0], std::make_pair(root + "dir/m.txt.renamed", 1));
    EXPECT_EQ(x.FilesExtracted(), 1);
    EXPECT_TRUE(fs::is_directory(root + "dir"));  // the renamed file's folder is made
    // Asking before replacing needs OnFileExists.
    x.OnBegin = nullptr;
    x.ConfirmOverwrites = true;
    tmp.Write("run/out.zip/there.txt", "x");
    x.BuildOutputFileName("there.txt");
    // With ConfirmOverwrites on and a file in place, BeginMember needs OnFileExists. Without it
    // the member is refused, and 25270 names the missing event in ext.
    EXPECT_FALSE(x.BeginMember(false));
    ASSERT_EQ(log.Codes(), std::vector<int>{25270});
    EXPECT_EQ(log.items[0].ext, "OnFileExists");
    x.OnFileExists = [](archives::TZipCommon&, const std::string&, std::string&, archives::TOverwriteMode& mode) {
        mode = archives::TOverwriteMode::omSkip;
    };
    // An OnFileExists answer of omSkip also refuses the member.
    EXPECT_FALSE(x.BeginMember(false));
    x.BuildOutputFileName("new.txt");
    EXPECT_TRUE(x.BeginMember(false));  // nothing there: no question
}

}  // namespace
}  // namespace lorvane::arctest
