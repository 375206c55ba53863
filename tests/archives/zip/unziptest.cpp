/*
 * Sets up the extractor to create stored folders, allow one password attempt, and record messages
 * and password prompts.
 */
#include "tests/archives/zip/unziptest.h"

namespace lorvane::ziptest {

UnZipTest::UnZipTest() {
    zip.CreateStoredDirs = true;
    zip.PasswordAttempts = 1;
    zip.Notifier = this;
    zip.OnGetPassword = [this](archives::TZipCommon&, const std::string& fileName, std::string& password,
                               bool& tryAgain) {
        // The count of earlier prompts picks the answer; after the last answer, tryAgain is
        // cleared so the extractor stops asking.
        const size_t n = prompts.size();
        prompts.push_back(fileName);
        if (n < answers.size()) password = answers[n];
        else tryAgain = false;
    };
}

}  // namespace lorvane::ziptest
