/*
 * Runs the extractor's password procedure against the first member of a bundled encrypted ZIP.
 * SetUp decodes the local header, records where the member's data begins, and installs a
 * PasswordCheck that tests an encryption header against the current password using the header's
 * flag, CRC and time. Prompt installs an OnGetPassword handler that returns the scripted answers
 * in order, counts each call in asked, and treats an empty answer as a cancel. Verify calls
 * VerifyPassword on a fresh memory stream at that offset, and MemberData deciphers the data with
 * the cipher state this leaves.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "archives/core/zipcipher.h"
#include "platform/zipformat/ziprecords.h"
#include "tests/archives/scriptedextractor.h"
#include "tests/support/testsupport.h"

namespace lorvane::arctest {
namespace {

// The password procedure against the first member of a real encrypted
// archive: the stream stands at its encryption header.
class Password : public ::testing::Test {
protected:
    TScriptedExtractor x;
    ReportLog log;
    std::string zip;
    // Offset of the encryption header: the fixed local header plus the name and extra fields.
    size_t dataAt = 0;
    std::vector<std::string> prompts;  // answers, in order; "" cancels
    int asked = 0;

    void SetUp() override {
        log.Attach(x);
        zip = testsupport::ReadFile(testsupport::TestData("archives/encrypted-7z.zip"));
        ASSERT_GT(zip.size(), 100u);
        const platform::zipformat::LocalHeader local = platform::zipformat::DecodeLocalHeader(
            platform::zipformat::RecordBytes<platform::zipformat::kLocalHeaderSize>(zip.data()));
        dataAt = platform::zipformat::kLocalHeaderSize + local.nameLength + local.extraLength;
        const uint16_t flag = local.flag;
        const uint32_t time = local.DosDateTime(), crc = local.crc;
        // The check reads the password from x when it runs, so each candidate VerifyPassword tries
        // is the one tested.
        x.PasswordCheck = [this, flag, time, crc](std::array<uint8_t, 24>& header) {
            return x.Cipher().CheckEncryptionHeader(header, flag, crc, time, x.CurrentPassword());
        };
        // One prompt attempt by default; the failure cases change it.
        x.PasswordAttempts = 1;
    }
    void Prompt() {
        x.OnGetPassword = [this](archives::TZipCommon&, const std::string&, std::string& password, bool& tryAgain) {
            const std::string answer =
                asked < static_cast<int>(prompts.size()) ? prompts[static_cast<size_t>(asked)] : "";
            ++asked;
            if (answer.empty()) tryAgain = false;
            else password = answer;
        };
    }
    bool Verify() {
        archives::TMemoryStream32 s(std::vector<uint8_t>(zip.begin(), zip.end()));
        s.SetPosition(static_cast<int64_t>(dataAt));
        return x.VerifyPassword(s);
    }
    std::string MemberData() {
        // Skips the 12 bytes after dataAt and deciphers the next six, which read "alpha\n" only
        // when the keys came from the right password.
        std::string d = zip.substr(dataAt + 12, 6);
        x.Cipher().DecipherBuffer(reinterpret_cast<uint8_t*>(d.data()), d.size());
        return d;
    }
};

TEST_F(Password, PromptedPasswordPassesIsRememberedAndDeciphers) {
    prompts = {"secret"};
    Prompt();
    EXPECT_TRUE(Verify());
    EXPECT_EQ(MemberData(), "alpha\n");
    EXPECT_EQ(x.Passwords, std::vector<std::string>{"secret"});
    // A password that passed is kept in Passwords and tried first next time, so asked stays at
    // one.
    EXPECT_TRUE(Verify());  // the kept password needs no prompt
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(log.items.empty());
}

TEST_F(Password, ListedPasswordsAreTriedFirst) {
    // No handler is installed, so passing proves the listed passwords are tried in order and the
    // second one sufficed.
    x.Passwords = {"nope", "secret"};
    EXPECT_TRUE(Verify());
    EXPECT_EQ(x.CurrentPassword(), "secret");
}

TEST_F(Password, FailuresAndTheirReports) {
    const struct {
        const char* what;
        bool handler;
        int attempts;
        std::vector<std::string> answers;
        std::vector<int> codes;
        std::vector<std::string> extended;
    } cases[] = {
        {"no handler", false, 1, {}, {25270}, {"OnGetPassword"}},
        {"cancelled", true, 1, {""}, {26517}, {"User canceled"}},
        {"wrong", true, 1, {"wrong"}, {26517}, {"wrong"}},
        {"wrong then cancelled", true, 3, {"wrong", ""}, {26517, 26517}, {"wrong", "User canceled"}},
        {"no attempts", true, 0, {"secret"}, {}, {}},
    };
    // Without a handler, the missing OnGetPassword event is reported. A cancel or a wrong answer
    // reports the password code with "User canceled" or the tried password in ext. Three attempts
    // stop at the cancel after one wrong answer, and zero attempts report nothing.
    for (const auto& c : cases) {
        log.items.clear();
        asked = 0;
        // The handler is cleared each round so the no-handler case really has none.
        x.OnGetPassword = nullptr;
        x.PasswordAttempts = c.attempts;
        prompts = c.answers;
        if (c.handler) Prompt();
        EXPECT_FALSE(Verify()) << c.what;
        EXPECT_EQ(log.Codes(), c.codes) << c.what;
        for (size_t i = 0; i < c.extended.size() && i < log.items.size(); ++i)
            EXPECT_EQ(log.items[i].ext, c.extended[i]) << c.what;
    }
}

TEST_F(Password, EmptyPasswordNeverPasses) {
    prompts = {};
    // An empty password never verifies, whether it is current or listed.
    x.CurrentPasswordRef() = "";
    x.Passwords = {""};
    EXPECT_FALSE(Verify());
}

}  // namespace
}  // namespace lorvane::arctest
