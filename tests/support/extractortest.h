// The archive extractor tests' fixture: one component run as the archive
// phase runs it, extracting every member into out/ of a scratch folder, with
// each error report it sends recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/testsupport.h"

namespace lorvane::testsupport {

// One OnError report.
struct ExtractReport {
    std::string file, ext, volume;
    int code;
};

// Records every report of `extractor` (any component with the archive
// components' OnError event) into `into`.
template <class Extractor>
void RecordReports(Extractor& extractor, std::vector<ExtractReport>& into) {
    extractor.OnError = [&into](auto&, const std::string& file, const std::string& ext, const std::string& volume,
                                int code) {
        into.push_back({file, ext, volume, code});
    };
}

std::vector<int> CodesOf(const std::vector<ExtractReport>& reports);

// What a run leaves behind: its reports and the files below out/.
class ExtractedFolder {
public:
    // Ends in '/'.
    std::string out() const { return dir / "out/"; }
    // A file below out/ (the link itself for a symbolic link).
    bool Exists(const std::string& relative) const;
    // The content of a file below out/, or "<missing>".
    std::string Read(const std::string& relative) const;
    std::vector<int> Codes() const { return CodesOf(reports); }
    int CountOf(int code) const;

    TempDir dir;
    std::vector<ExtractReport> reports;
};

template <class Extractor>
class ExtractorTest : public ::testing::Test, public ExtractedFolder {
protected:
    ExtractorTest() {
        extractor.FileSpec = {"*.*"};
        RecordReports(extractor, reports);
    }

    // Extracts `archive` into out/; what Extract answers.
    int Extract(const std::string& archive) {
        extractor.SetArchiveFile(archive);
        extractor.SetExtractDir(out());
        return extractor.Extract();
    }

    Extractor extractor;
};

}  // namespace lorvane::testsupport
