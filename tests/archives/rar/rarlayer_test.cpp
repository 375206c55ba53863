// The RAR layer through its loader: what it lists, what it hands over, and
// the codes it gives for what it cannot read.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "archives/layers/rarlibrary.h"
#include "tests/archives/rar/rarwriter.h"
#include "tests/support/testsupport.h"

namespace {

using lorvane::archives::RarLibrary;

// One member as ReadAll saw it: header fields copied before processing, then the result of testing
// it and the bytes the callback got meanwhile.
struct Listed {
    std::string name;
    unsigned flags = 0;
    uint64_t size = 0;
    unsigned crc = 0;
    unsigned dosTime = 0;
    int result = 0;  // of processing it with "test"
    std::string data;
};

// What the callback saw.
struct Session {
    std::vector<std::string> asked;    // volume names asked for
    std::vector<std::string> answers;  // replacements, by turn; "-" refuses
    std::string data;
    // Data blocks to accept before refusing the next; -1 accepts all.
    int stopAfterBlocks = -1;
    int blocks = 0;
};

// Answers the layer's messages for a Session passed through `user`; any other message gets 0.
int Callback(unsigned msg, intptr_t user, intptr_t p1, intptr_t p2) {
    auto& s = *reinterpret_cast<Session*>(user);
    if (msg == LORVANE_RAR_MSG_CHANGE_VOLUME) {
        char* name = reinterpret_cast<char*>(p1);
        s.asked.emplace_back(name);
        // The first request reads answers[0], the second answers[1]; past the end of answers the
        // buffer keeps the name the layer proposed.
        size_t turn = s.asked.size() - 1;
        if (turn < s.answers.size()) {
            if (s.answers[turn] == "-") return -1;
            std::strncpy(name, s.answers[turn].c_str(), LORVANE_RAR_VOLUME_NAME_SIZE - 1);
        }
        return 0;
    }
    if (msg == LORVANE_RAR_MSG_PROCESS_DATA) {
        // With stopAfterBlocks 1 the first block sees blocks 0, is kept and counts 1; the second
        // sees 1 and is refused with -1.
        if (s.stopAfterBlocks >= 0 && s.blocks++ >= s.stopAfterBlocks) return -1;
        s.data.append(reinterpret_cast<const char*>(p1), static_cast<size_t>(p2));
    }
    return 0;
}

class RarLayer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_TRUE(lorvane::archives::LoadRarLibrary(lorvane::testsupport::BinDir())); }
    static void TearDownTestSuite() { lorvane::archives::UnloadRarLibrary(); }

    // Opens `path` and tests every member; `openResult` gets the open result.
    std::vector<Listed> ReadAll(const std::string& path, Session& session, unsigned& openResult,
                                int* endResult = nullptr, unsigned options = 0) {
        std::vector<Listed> out;
        lorvane_rar_open_data open{};
        open.archive_name = path.c_str();
        open.open_mode = LORVANE_RAR_OM_EXTRACT;
        open.open_options = options;
        void* h = RarLibrary().open(&open);
        // The open code is copied out even when no handle comes back.
        openResult = open.open_result;
        if (!h) return out;
        // Set only after a successful open, so volume requests and data during reading and testing
        // all reach this session.
        RarLibrary().setCallback(h, Callback, reinterpret_cast<intptr_t>(&session));
        lorvane_rar_header header{};
        int r;
        // Reading stops at the first header result other than success; that result goes to
        // endResult.
        while ((r = RarLibrary().readHeader(h, &header)) == LORVANE_RAR_SUCCESS) {
            Listed l;
            // Names are copied by their stated length, not up to a terminator.
            l.name.assign(header.file_name, header.file_name_size);
            l.flags = header.flags;
            // The unpacked size arrives in two 32-bit halves: 5 GiB would come as high 1 and low 1
            // GiB.
            l.size = (static_cast<uint64_t>(header.unp_size_high) << 32) | header.unp_size;
            l.crc = header.file_crc;
            l.dosTime = header.file_time;
            // Cleared per member so each Listed holds only its own bytes; the volumes asked for
            // stay across members.
            session.data.clear();
            // Testing passes no destination, so the member's bytes arrive only through
            // PROCESS_DATA in the callback.
            l.result = RarLibrary().process(h, LORVANE_RAR_TEST, nullptr, nullptr);
            l.data = session.data;
            out.push_back(l);
        }
        if (endResult) *endResult = r;
        // The handle is closed whatever the last header or test gave, and closing must succeed
        // even then.
        EXPECT_EQ(RarLibrary().close(h), 0);
        return out;
    }
};

// With no layer in the folder, the loader keeps substitutes that fail each call with a fixed code.
TEST(RarLoader, MissingLayerGivesHarmlessSubstitutes) {
    lorvane::testsupport::TempDir empty;
    EXPECT_FALSE(lorvane::archives::LoadRarLibrary(empty.path()));
    EXPECT_FALSE(lorvane::archives::RarLibraryLoaded());
    lorvane_rar_open_data open{};
    open.archive_name = "x.rar";
    EXPECT_EQ(RarLibrary().open(&open), nullptr);
    // The same code as for a missing archive file in OpenFailsForMissingAndForeignFiles.
    EXPECT_EQ(open.open_result, 15u);
    lorvane_rar_header header{};
    EXPECT_EQ(RarLibrary().readHeader(nullptr, &header), 12);
    EXPECT_EQ(RarLibrary().process(nullptr, LORVANE_RAR_TEST, nullptr, nullptr), 13);
    EXPECT_EQ(RarLibrary().close(nullptr), 0);
    RarLibrary().setCallback(nullptr, Callback, 0);
}

TEST(RarLoader, LayerWithoutAllEntryPointsCountsAsMissing) {
    // Any shared library that is not the layer: the cabinet layer.
    lorvane::testsupport::TempDir dir;
    std::string other = lorvane::testsupport::ReadFile(lorvane::testsupport::BinDir() + "liblorvane-cabinet.so");
    ASSERT_FALSE(other.empty());
    // The other library sits under the RAR layer's own file name, so only its missing entry points
    // can fail the load.
    dir.Write(lorvane::archives::kRarLibraryFile, other);
    EXPECT_FALSE(lorvane::archives::LoadRarLibrary(dir.path()));
    EXPECT_FALSE(lorvane::archives::RarLibraryLoaded());
    // A failed load must not block a later one; this plain test loads outside the fixture, so it
    // unloads itself.
    EXPECT_TRUE(lorvane::archives::LoadRarLibrary(lorvane::testsupport::BinDir()));
    EXPECT_TRUE(lorvane::archives::RarLibraryLoaded());
    lorvane::archives::UnloadRarLibrary();
}

TEST_F(RarLayer, ListsMembersWithTheirKindsAndHandsOverData) {
    REQUIRE_SHARED_FIXTURE(path, "rar/v29/la_test_read_format_rar.rar");
    Session s;
    // 99 is no open result, so 0 afterwards proves the layer wrote it.
    unsigned open = 99;
    int end = 0;
    auto members = ReadAll(path, s, open, &end);
    EXPECT_EQ(open, 0u);
    EXPECT_EQ(end, LORVANE_RAR_END_ARCHIVE);
    // A file, a link, a file in a folder and two folders; the link is tested but hands over no
    // data.
    ASSERT_EQ(members.size(), 5u);
    EXPECT_EQ(members[0].name, "test.txt");
    EXPECT_EQ(members[0].data.size(), 20u);
    EXPECT_EQ(lorvane::rartest::Crc32(members[0].data), members[0].crc);
    EXPECT_EQ(members[1].name, "testlink");
    EXPECT_TRUE(members[1].flags & LORVANE_RAR_FILE_LINK);
    EXPECT_TRUE(members[1].data.empty());
    EXPECT_EQ(members[2].name, "testdir/test.txt");
    EXPECT_EQ(members[3].name, "testdir");
    EXPECT_TRUE(members[3].flags & LORVANE_RAR_FILE_DIRECTORY);
    EXPECT_TRUE(members[4].flags & LORVANE_RAR_FILE_DIRECTORY);
    for (const Listed& m : members) EXPECT_EQ(m.result, 0) << m.name;
}

TEST_F(RarLayer, CompressedMembersDecodeToTheirStoredCrc) {
    REQUIRE_SHARED_FIXTURE(path, "rar/v29/sc_Rar.rar");
    Session s;
    unsigned open = 99;
    auto members = ReadAll(path, s, open);
    ASSERT_EQ(members.size(), 6u);
    EXPECT_EQ(members[1].name, "exe/test.exe");
    EXPECT_EQ(members[1].data.size(), 45056u);
    for (const Listed& m : members) {
        EXPECT_EQ(m.result, 0) << m.name;
        // Folders carry no data, so only files are checked against their stored CRC.
        if (!(m.flags & LORVANE_RAR_FILE_DIRECTORY)) {
            EXPECT_EQ(lorvane::rartest::Crc32(m.data), m.crc) << m.name;
        }
    }
}

TEST_F(RarLayer, NamesComeAsUtf8) {
    REQUIRE_SHARED_FIXTURE(path, "rar/v29/la_test_read_format_rar_unicode.rar");
    Session s;
    unsigned open = 99;
    auto members = ReadAll(path, s, open);
    ASSERT_EQ(members.size(), 6u);
    // Stored in RAR's packed Unicode form.
    EXPECT_EQ(members[1].name, "表だよ/漢字長いファイル名long-filename-in-漢字.txt");
    // Stored without it, as UTF-8 bytes by a RAR for this system.
    EXPECT_EQ(members[5].name, "abcdefghijklmnopqrsテスト.txt");
}

TEST_F(RarLayer, NamesWithoutUnicodeFormFollowTheCodePageOption) {
    lorvane::testsupport::TempDir dir;
    lorvane::rartest::Member m;
    m.name = "dir\\\x84\x94.txt";  // "äö" in CP437, "„”" in Windows-1252
    m.data = "x";
    std::string path = dir.Write("names.rar", lorvane::rartest::StoredArchive({m}));
    Session s;
    unsigned open = 99;
    // Without the option, names lacking the Unicode form are read in CP437, and the backslash
    // becomes a slash.
    auto oem = ReadAll(path, s, open);
    ASSERT_EQ(oem.size(), 1u);
    EXPECT_EQ(oem[0].name, "dir/äö.txt");
    // The option reads the same bytes as Windows-1252.
    auto ansi = ReadAll(path, s, open, nullptr, LORVANE_RAR_OPEN_ANSI_NAMES);
    ASSERT_EQ(ansi.size(), 1u);
    EXPECT_EQ(ansi[0].name, "dir/„”.txt");
}

// Archives and members the layer cannot read, with the code for each.
TEST_F(RarLayer, RefusesWhatItCannotReadWithItsCode) {
    struct Case {
        const char* fixture;
        unsigned openResult;  // 0: opens, then `member` fails with `processResult`
        size_t member;
        int processResult;
    };
    const Case cases[] = {
        {"rar/v5/la_test_read_format_rar5_stored.rar", 14, 0, 0},
        {"rar/v29-encrypted/la_test_read_format_rar4_encrypted_filenames.rar", 14, 0, 0},
        {"rar/v29-encrypted/sc_Rar.encrypted_filesAndHeader.rar", 14, 0, 0},
        // b.txt is enciphered: the layer has no password to try.
        {"rar/v29-encrypted/la_test_read_format_rar4_encrypted.rar", 0, 1, 14},
        // libarchive cannot continue a solid archive after its first member.
        {"rar/v29/sc_Rar.solid.rar", 0, 1, 14},
        // RAR 1.5 and 2.0 compression.
        {"rar/v15/sc_Rar15.rar", 0, 1, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::string path = lorvane::testsupport::SharedFixture(c.fixture);
        // A fixture absent from this checkout skips its case instead of failing it.
        if (path.empty()) continue;
        Session s;
        unsigned open = 99;
        auto members = ReadAll(path, s, open);
        EXPECT_EQ(open, c.openResult);
        // Archives refused at open list nothing, so only those that open check their failing
        // member.
        if (c.openResult != 0) continue;
        ASSERT_GT(members.size(), c.member);
        EXPECT_EQ(members[c.member].result, c.processResult);
        // A failing member must hand over no bytes at all, not a partial decode.
        EXPECT_TRUE(members[c.member].data.empty());
    }
}

TEST_F(RarLayer, EncryptedMemberIsFlaggedAndOthersStillRead) {
    REQUIRE_SHARED_FIXTURE(path, "rar/v29-encrypted/la_test_read_format_rar4_encrypted.rar");
    Session s;
    unsigned open = 99;
    auto members = ReadAll(path, s, open);
    ASSERT_EQ(members.size(), 4u);
    EXPECT_TRUE(members[1].flags & LORVANE_RAR_FILE_ENCRYPTED);
    EXPECT_EQ(members[2].data, "This is from c.txt");
}

TEST_F(RarLayer, OpenFailsForMissingAndForeignFiles) {
    lorvane::testsupport::TempDir dir;
    Session s;
    unsigned open = 0;
    // `open` starts at 0 here, so each check needs the layer to have overwritten it.
    ReadAll(dir / "missing.rar", s, open);
    EXPECT_EQ(open, 15u);
    // Plain text gets a different code from a missing file.
    ReadAll(dir.Write("text.rar", "just some text, not an archive"), s, open);
    EXPECT_EQ(open, 14u);
    ReadAll(dir.Write("old.rar", "RE~^\x01\x02\x03"), s, open);
    EXPECT_EQ(open, 14u);
}

TEST_F(RarLayer, MemberShorterThanItsStatedSizeIsDamaged) {
    lorvane::testsupport::TempDir dir;
    lorvane::rartest::Member m;
    m.name = "short.txt";
    m.data = "abc";
    // The header states ten bytes while only three follow, so testing runs out of data.
    m.unpSize = 10;
    Session s;
    unsigned open = 99;
    auto members = ReadAll(dir.Write("short.rar", lorvane::rartest::StoredArchive({m})), s, open);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].result, LORVANE_RAR_BAD_DATA);
}

TEST_F(RarLayer, CallbackCanStopTheData) {
    lorvane::testsupport::TempDir dir;
    lorvane::rartest::Member m;
    m.name = "big.bin";
    // 200000 bytes reach the callback in more than one block, so refusing the second leaves the
    // member short.
    m.data = std::string(200000, 'q');
    Session s;
    s.stopAfterBlocks = 1;
    unsigned open = 99;
    auto members = ReadAll(dir.Write("big.rar", lorvane::rartest::StoredArchive({m})), s, open);
    ASSERT_EQ(members.size(), 1u);
    // A refusal from the callback ends the test with UNKNOWN, and `data` keeps only what came
    // before it.
    EXPECT_EQ(members[0].result, LORVANE_RAR_UNKNOWN);
    EXPECT_LT(members[0].data.size(), m.data.size());
}

TEST_F(RarLayer, VolumeSetIsAskedForUpFrontAndReadAsOne) {
    REQUIRE_SHARED_FIXTURE(path, "rar/v29-multivolume-single/test_rar_multivolume_single_file.part1.rar");
    Session s;
    unsigned open = 99;
    auto members = ReadAll(path, s, open);
    // With no answers the callback leaves each proposed name, so the layer opens the paths it
    // built itself.
    ASSERT_EQ(s.asked.size(), 2u);
    EXPECT_EQ(s.asked[0], lorvane::testsupport::SharedFixture(
                              "rar/v29-multivolume-single/test_rar_multivolume_single_file.part2.rar"));
    EXPECT_EQ(s.asked[1], lorvane::testsupport::SharedFixture(
                              "rar/v29-multivolume-single/test_rar_multivolume_single_file.part3.rar"));
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].result, 0);
    EXPECT_EQ(members[0].data.size(), 20111u);
    // The member's CRC is the one its last part carries.
    EXPECT_EQ(members[0].crc, 0x5e05a663u);
    EXPECT_EQ(lorvane::rartest::Crc32(members[0].data), members[0].crc);
}

TEST_F(RarLayer, RefusedVolumeCutsTheSetThere) {
    REQUIRE_SHARED_FIXTURE(path, "rar/v29-multivolume-single/test_rar_multivolume_single_file.part1.rar");
    Session s;
    // Refusing the first request ends the set at part1, so no second request comes and the member
    // cut there fails.
    s.answers = {"-"};
    unsigned open = 99;
    auto members = ReadAll(path, s, open);
    EXPECT_EQ(s.asked.size(), 1u);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].result, LORVANE_RAR_UNKNOWN);
}

TEST_F(RarLayer, OldVolumeNamesAndSetsWithoutEndBlocks) {
    lorvane::testsupport::TempDir dir;
    lorvane::rartest::Member a = lorvane::rartest::Stored("a.txt", std::string(3000, 'a'));
    lorvane::rartest::Member b = lorvane::rartest::Stored("b.txt", std::string(2500, 'b'));
    // Two members at 2000 bytes per volume give three volumes: a[0,2000); a[2000,3000) with
    // b[0,1000); b[1000,2500). Neither new numbering nor end blocks are written.
    auto volumes = lorvane::rartest::StoredVolumes({a, b}, 2000, false, false);
    ASSERT_EQ(volumes.size(), 3u);
    dir.Write("set.rar", volumes[0]);
    dir.Write("set.r00", volumes[1]);
    dir.Write("set.r01", volumes[2]);
    Session s;
    unsigned open = 99;
    auto members = ReadAll(dir / "set.rar", s, open);
    ASSERT_EQ(s.asked.size(), 2u);
    EXPECT_EQ(s.asked[0], dir / "set.r00");
    EXPECT_EQ(s.asked[1], dir / "set.r01");
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(members[0].data, a.data);
    EXPECT_EQ(members[1].data, b.data);
}

TEST_F(RarLayer, SetOpenedInItsMiddleSkipsTheTailOfTheMemberBefore) {
    lorvane::testsupport::TempDir dir;
    lorvane::rartest::Member a = lorvane::rartest::Stored("a.txt", std::string(3000, 'a'));
    lorvane::rartest::Member b = lorvane::rartest::Stored("b.txt", std::string(500, 'b'));
    // Volume 1 holds 2000 bytes of a; volume 2 holds its last 1000 and all of b.
    auto volumes = lorvane::rartest::StoredVolumes({a, b}, 2000, true);
    ASSERT_EQ(volumes.size(), 2u);
    dir.Write("mid.part1.rar", volumes[0]);
    std::string second = dir.Write("mid.part2.rar", volumes[1]);
    Session s;
    unsigned open = 99;
    auto members = ReadAll(second, s, open);
    // Opened at part2, the tail of a is skipped, and no volume is asked for because part2's end
    // block says none follows.
    EXPECT_TRUE(s.asked.empty());
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].name, "b.txt");
    EXPECT_EQ(members[0].data, b.data);
}

TEST_F(RarLayer, VolumeNameLeadingBackIntoTheSetEndsIt) {
    lorvane::testsupport::TempDir dir;
    lorvane::rartest::Member a = lorvane::rartest::Stored("a.txt", std::string(5000, 'a'));
    // 5000 bytes at 2000 per volume give volumes of 2000, 2000 and 1000.
    auto volumes = lorvane::rartest::StoredVolumes({a}, 2000, true);
    ASSERT_EQ(volumes.size(), 3u);
    std::string first = dir.Write("loop.part1.rar", volumes[0]);
    dir.Write("loop.part2.rar", volumes[1]);
    dir.Write("loop.part3.rar", volumes[2]);
    Session s;
    // The first answer is the true part2; the second leads back to part1, which ends the set, so
    // the later answers go unused.
    s.answers = {dir / "loop.part2.rar", first, first, first};
    unsigned open = 99;
    auto members = ReadAll(first, s, open);
    EXPECT_EQ(s.asked.size(), 2u);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].result, LORVANE_RAR_UNKNOWN);
}

// Every cut of a valid archive, and bytes flipped in its headers, must
// end in a code or read back exactly: never in a crash or a hang, nor in
// members that pass for whole without being so.
TEST_F(RarLayer, DamagedArchivesEndInACode) {
    lorvane::testsupport::TempDir dir;
    lorvane::rartest::Member a = lorvane::rartest::Stored("a.txt", "alpha");
    lorvane::rartest::Member b = lorvane::rartest::Stored("dir\\b.txt", std::string(700, 'b'));
    // Large sizes put the high size fields into b's header, so flips reach them too.
    b.largeSizes = true;
    const std::string good = lorvane::rartest::StoredArchive({a, b});
    // A code at open, at the end of the walk or from any member excuses the damage; only a run
    // that reports full success must give both members exactly.
    auto endsInACodeOrReadsBack = [&](const std::string& bytes, const std::string& what) {
        SCOPED_TRACE(what);
        Session s;
        unsigned open = 0;
        int end = 0;
        const std::vector<Listed> members = ReadAll(dir.Write("damaged.rar", bytes), s, open, &end);
        if (open != 0) return;
        if (end != LORVANE_RAR_END_ARCHIVE) return;
        for (const Listed& m : members) {
            if (m.result != LORVANE_RAR_SUCCESS) return;
        }
        ASSERT_EQ(members.size(), 2u);
        EXPECT_EQ(members[0].name, "a.txt");
        EXPECT_EQ(members[0].data, a.data);
        EXPECT_EQ(members[1].name, "dir/b.txt");
        EXPECT_EQ(members[1].data, b.data);
    };
    // Cuts step by 3 bytes from the empty file up to one short of the whole.
    for (size_t cut = 0; cut < good.size(); cut += 3)
        endsInACodeOrReadsBack(good.substr(0, cut), "cut at " + std::to_string(cut));
    // The 7 marker bytes stay whole. Marker and main header take 20 bytes, a's block ends at 62
    // and b's 49-byte header at 111, so flips up to 119 cover every header field and b's first 8
    // data bytes.
    for (size_t at = 7; at < 120 && at < good.size(); ++at) {
        std::string bad = good;
        bad[at] = static_cast<char>(bad[at] ^ 0xFF);
        endsInACodeOrReadsBack(bad, "flipped at " + std::to_string(at));
    }
}

}  // namespace
