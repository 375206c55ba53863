// Encrypted members: the password procedure as the search uses it (one
// prompt per member, a password that worked is kept), cancel and wrong
// passwords, AES.
#include "archives/core/errorcodes.h"
#include "tests/archives/zip/unziptest.h"
#include "tests/archives/zip/zipwriter.h"

namespace {

using lorvane::ziptest::UnZipTest;

// Exercises the unzip component's password handling through the UnZipTest fixture: each test
// queues answers, runs Extract or ExtractBytes, then checks the recorded prompts, error reports
// and extracted files. A parameterized suite runs several encrypted archives and expects one
// prompt to open every member, with the answer kept as CurrentPassword. Other tests cover members
// needing different passwords, cancel, wrong and empty answers, a missing OnGetPassword handler,
// passwords carried between archives, and members that are reported unsupported without prompting.
// Names starting with "data:" map to bundled test data with the prefix stripped; any other name is
// looked up among shared fixtures.
std::string PathOf(const std::string& archive) {
    if (archive.rfind("data:", 0) == 0) return lorvane::testsupport::TestData(archive.substr(5));
    return lorvane::testsupport::SharedFixture(archive);
}

struct Case {
    const char* archive;
    const char* password;
    // Number of members Extract is expected to return for the archive.
    int members;
    const char* file;  // one member to look at
    // Byte length the member named by file must have after extraction.
    size_t size;
};

// Lets gtest print a parameter as its archive path alone in test names and failure output.
void PrintTo(const Case& c, std::ostream* os) { *os << c.archive; }

class EncryptedArchive : public UnZipTest, public ::testing::WithParamInterface<Case> {};

TEST_P(EncryptedArchive, OnePromptOpensEveryMember) {
    const Case& c = GetParam();
    const std::string path = PathOf(c.archive);
    // An empty path means the shared fixture is not present, so the case is skipped rather than
    // failed.
    if (path.empty()) GTEST_SKIP() << "shared fixture missing";
    answers = {c.password};
    EXPECT_EQ(Extract(path), c.members);
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(reports.empty()) << reports.front().code;
    EXPECT_EQ(Read(c.file).size(), c.size);
    EXPECT_EQ(zip.CurrentPassword(), c.password);
}

INSTANTIATE_TEST_SUITE_P(Ciphers, EncryptedArchive,
                         ::testing::Values(
                             // Sizes after the data: the check byte comes from the time.
                             Case{"data:archives/encrypted-infozip.zip", "secret", 1, "a.txt", 6},
                             Case{"data:archives/encrypted-7z.zip", "secret", 1, "a.txt", 6},
                             Case{"data:zip/d64crypt.zip", "d64pass", 1, "other.txt", 560},
                             Case{"zip/encrypted/la_test_read_format_zip_traditional_encryption_data.zip", "12345678",
                                  2, "bar.txt", 495},
                             Case{"zip/encrypted/sc_Zip.deflate.pkware.zip", "12345678", 1, "Folder/File.txt", 19},
                             Case{"zip/encrypted/sc_zipcrypto.zip", "test", 8, "fox.txt", 4},
                             Case{"zip/encrypted/sc_SharpCompress.Encrypted.zip", "test", 6, "README", 423}));

// In twopass.zip the kept password "one" fails on two.txt, so a second prompt is raised; each
// prompt carries the output path of the member it asks for.
TEST_F(UnZipTest, EachPasswordIsAskedForWhereTheLastOneFails) {
    answers = {"one", "two"};
    EXPECT_EQ(Extract(lorvane::testsupport::TestData("zip/twopass.zip")), 3);
    EXPECT_TRUE(reports.empty());
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], out() + "one.txt");
    EXPECT_EQ(prompts[1], out() + "two.txt");
    EXPECT_EQ(Read("one.txt"), "first secret member with a needle\n");
    EXPECT_EQ(Read("two.txt"), "second secret member with a needle\n");
    // Both passed a prompt: the newest first.
    EXPECT_EQ(zip.Passwords, (std::vector<std::string>{"two", "one"}));
}

// No answers are queued, so the one prompt is canceled; the plain member still extracts, and the
// cancel is reported once rather than once per encrypted member.
TEST_F(UnZipTest, CancelSkipsEveryLaterEncryptedMemberWithoutAnotherPrompt) {
    EXPECT_EQ(Extract(lorvane::testsupport::TestData("zip/twopass.zip")), 1);
    EXPECT_EQ(prompts.size(), 1u);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].code, lorvane::archives::E_INVALID_PASSWORD);
    EXPECT_EQ(reports[0].ext, "User canceled");
    EXPECT_EQ(CountOf(lorvane::archives::E_INVALID_PASSWORD), 1);
    EXPECT_EQ(Read("plain.txt"), "plain member with a needle\n");
    EXPECT_FALSE(Exists("one.txt"));
    EXPECT_FALSE(Exists("two.txt"));
    EXPECT_TRUE(messages.empty());
}

// A rejected answer is reported with the tried password in ext and the member's output path in
// file, is not kept as CurrentPassword, and brings no second prompt.
TEST_F(UnZipTest, WrongPasswordIsReportedWithThePasswordTried) {
    answers = {"wrong"};
    Extract(lorvane::testsupport::TestData("zip/twopass.zip"));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].code, lorvane::archives::E_INVALID_PASSWORD);
    EXPECT_EQ(reports[0].ext, "wrong");
    EXPECT_EQ(reports[0].file, out() + "one.txt");
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(zip.CurrentPassword(), "");
    EXPECT_TRUE(Exists("plain.txt"));
}

// The answer given for the first archive opens the second with no new prompt.
TEST_F(UnZipTest, APasswordThatWorkedOpensTheNextArchiveWithoutAPrompt) {
    answers = {"secret"};
    Extract(lorvane::testsupport::TestData("archives/encrypted-infozip.zip"));
    Extract(lorvane::testsupport::TestData("archives/encrypted-7z.zip"));
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_TRUE(reports.empty());
    // So do the component's Passwords, tried before any prompt.
    UnZipTest::zip.Passwords = {"nothing", "d64pass"};
    // "nothing" fails and "d64pass" then works, so the prompt count stays at one.
    Extract(lorvane::testsupport::TestData("zip/d64crypt.zip"));
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(Read("other.txt").size(), 560u);
}

// An empty answer yields no members and an E_INVALID_PASSWORD report whose ext is empty.
TEST_F(UnZipTest, AnEmptyPasswordNeverPasses) {
    answers = {""};
    EXPECT_EQ(Extract(lorvane::testsupport::TestData("archives/encrypted-7z.zip")), 0);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].code, lorvane::archives::E_INVALID_PASSWORD);
    EXPECT_EQ(reports[0].ext, "");
}

// With no handler, the report names the missing event instead of raising a prompt.
TEST_F(UnZipTest, WithoutAPasswordHandlerTheRequiredEventIsReported) {
    zip.OnGetPassword = nullptr;
    EXPECT_EQ(Extract(lorvane::testsupport::TestData("archives/encrypted-7z.zip")), 0);
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports[0].code, lorvane::archives::E_EVENT_NOT_ASSIGNED);
    EXPECT_EQ(reports[0].ext, "OnGetPassword");
}

// The AES member is counted once as unsupported, not as a bad password or CRC error, and the
// unencrypted member beside it still extracts.
TEST_F(UnZipTest, AesMembersAreUnsupportedWithoutAPrompt) {
    REQUIRE_SHARED_FIXTURE(path, "zip/encrypted/tika_testZipEncrypted.zip");
    Extract(path);
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(CountOf(lorvane::archives::E_UNSUPPORTED_METHOD), 1);
    EXPECT_EQ(CountOf(lorvane::archives::E_INVALID_PASSWORD), 0);
    EXPECT_EQ(CountOf(lorvane::archives::E_CRC_ERROR), 0);
    EXPECT_EQ(Read("unencrypted.txt").size(), 13u);
}

TEST_F(UnZipTest, StrongEncryptionFlagIsUnsupportedWithoutAPrompt) {
    lorvane::ziptest::Member m = lorvane::ziptest::Make("strong.txt", "data", 8);
    // 0x41 sets bit 0 (encrypted) and bit 6 (strong encryption) of the ZIP general purpose flag;
    // the 40 filler bytes are never deciphered.
    m.flag = 0x41;
    m.packed = std::string(40, 'x');
    EXPECT_EQ(ExtractBytes(lorvane::ziptest::Build({m})), 0);
    EXPECT_TRUE(prompts.empty());
    EXPECT_EQ(Codes(), (std::vector<int>{lorvane::archives::E_UNSUPPORTED_METHOD}));
    EXPECT_FALSE(Exists("strong.txt"));
}

TEST_F(UnZipTest, EncryptedDeflatedMemberIsDecipheredBlockByBlock) {
    std::string text;
    // Line numbers i*7919 mod 10007 vary (i = 2 gives 5831), so the 20000 lines make a large text
    // that deflate cannot reduce to a few repeats.
    for (int i = 0; i < 20000; ++i) text += "line " + std::to_string(i * 7919 % 10007) + "\n";
    lorvane::ziptest::Member m = lorvane::ziptest::Make("big.txt", text, 8);
    m.password = "pw";
    answers = {"pw"};
    EXPECT_EQ(ExtractBytes(lorvane::ziptest::Build({m})), 1);
    EXPECT_TRUE(reports.empty());
    // Comparing with == inside EXPECT_TRUE keeps gtest from printing the whole text on failure.
    EXPECT_TRUE(Read("big.txt") == text);
}

}  // namespace
