// The ZIP extractor as the search sets it up, extracting into a scratch
// folder, with its reports and message boxes recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testsupport.h"
#include "zip/unzip.h"

namespace ziptest {

struct Report {
    std::string file, ext, vol;
    int code;
};

class UnZipTest : public ::testing::Test, public arc::TArchiveNotifier {
protected:
    UnZipTest();

    void ShowMessage(const std::string& text) override { messages.push_back(text); }

    // Extracts a file (or bytes written to "archive.zip") into out/; the
    // members accepted.
    int ExtractFile(const std::string& path);
    int ExtractBytes(const std::string& bytes, const std::string& name = "archive.zip");
    // A file below out/, or "<missing>".
    std::string Out(const std::string& relative) const;
    bool OutExists(const std::string& relative) const;
    std::vector<int> Codes() const;
    // The codes of the reports, without the CRC test's.
    int CountOf(int code) const;

    testsupport::TempDir tmp;
    arc::TUnZip zip;
    std::vector<Report> reports;
    std::vector<std::string> messages;
    std::vector<std::string> prompts;  // FileName of every password prompt
    std::vector<std::string> answers;  // given in turn; Cancel after the last
};

}  // namespace ziptest
