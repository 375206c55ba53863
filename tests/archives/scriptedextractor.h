// An extractor whose member walk is a test's script, with its run state open
// to the test, and a recorder for its error reports.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "archives/component/customdclass.h"
#include "tests/support/extractortest.h"

namespace lorvane::arctest {

class TScriptedExtractor : public archives::TUnBase {
public:
    using Script = std::function<void(TScriptedExtractor& self, std::unique_ptr<archives::TStream32>& archive)>;
    Script OnWalk;
    std::function<bool(std::array<uint8_t, 24>& header)> PasswordCheck;
    int Walks = 0;

    // Run state the extractors own.
    int& Files() { return filesExtracted_; }
    int64_t& TotalPacked() { return totalPacked_; }
    int64_t& TotalUnpacked() { return totalUnpacked_; }
    int64_t& BytesRemaining() { return bytesRemaining_; }
    uint32_t& NewestMemberDate() { return newestMemberDate_; }
    bool& MemberEncrypted() { return memberEncrypted_; }
    bool& PasswordFailed() { return passwordFailed_; }
    std::string& StoredNameRef() { return storedName_; }
    std::string& CurrentPasswordRef() { return currentPassword_; }
    std::string& ArchiveFileRef() { return archiveFile_; }
    void SetCancelFlagForTest(bool v) { SetCancelFlag(v); }
    archives::TZipCipher& Cipher() { return cipher_; }

protected:
    void ExtractArchive(std::unique_ptr<archives::TStream32>& archive) override {
        ++Walks;
        if (OnWalk) OnWalk(*this, archive);
    }
    bool CheckPassword(std::array<uint8_t, 24>& header) override { return PasswordCheck && PasswordCheck(header); }
};

using Report = testsupport::ExtractReport;

// Records every OnError report of a component.
struct ReportLog {
    std::vector<Report> items;
    void Attach(archives::TZipCommon& c) { testsupport::RecordReports(c, items); }
    std::vector<int> Codes() const { return testsupport::CodesOf(items); }
};

}  // namespace lorvane::arctest
