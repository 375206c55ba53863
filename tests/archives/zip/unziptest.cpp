#include "tests/archives/zip/unziptest.h"

namespace ziptest {

UnZipTest::UnZipTest() {
    zip.CreateStoredDirs = true;
    zip.PasswordAttempts = 1;
    zip.Notifier = this;
    zip.OnGetPassword = [this](arc::TZipCommon&, const std::string& fileName, std::string& password, bool& tryAgain) {
        const size_t n = prompts.size();
        prompts.push_back(fileName);
        if (n < answers.size()) password = answers[n];
        else tryAgain = false;
    };
}

}  // namespace ziptest
