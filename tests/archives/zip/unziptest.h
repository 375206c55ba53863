// The ZIP extractor as the search sets it up, extracting into a scratch
// folder, with its reports, message boxes and password prompts recorded.
#pragma once

#include <string>
#include <vector>

#include "archives/zip/unzip.h"
#include "tests/support/extractortest.h"

namespace lorvane::ziptest {

class UnZipTest : public testsupport::ExtractorTest<archives::TUnZip>, public archives::TArchiveNotifier {
protected:
    UnZipTest();

    void ShowMessage(const std::string& text) override { messages.push_back(text); }

    // Extracts bytes written to the scratch folder as `name`.
    int ExtractBytes(const std::string& bytes, const std::string& name = "archive.zip") {
        return Extract(dir.Write(name, bytes));
    }

    archives::TUnZip& zip = extractor;
    std::vector<std::string> messages;
    std::vector<std::string> prompts;  // FileName of every password prompt
    std::vector<std::string> answers;  // given in turn; Cancel after the last
};

}  // namespace lorvane::ziptest
