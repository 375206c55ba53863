#include "unziptest.h"

#include <sys/stat.h>

namespace ziptest {

UnZipTest::UnZipTest() {
    zip.CreateStoredDirs = true;
    zip.FileSpec = {"*.*"};
    zip.PasswordAttempts = 1;
    zip.Notifier = this;
    zip.OnError = [this](arc::TZipCommon&, const std::string& f, const std::string& e, const std::string& v, int code) {
        reports.push_back({f, e, v, code});
    };
    zip.OnGetPassword = [this](arc::TZipCommon&, const std::string& fileName, std::string& password, bool& tryAgain) {
        const size_t n = prompts.size();
        prompts.push_back(fileName);
        if (n < answers.size()) password = answers[n];
        else tryAgain = false;
    };
}

int UnZipTest::ExtractFile(const std::string& path) {
    zip.SetArchiveFile(path);
    zip.SetExtractDir(tmp.path() + "out");
    return zip.Extract();
}

int UnZipTest::ExtractBytes(const std::string& bytes, const std::string& name) {
    return ExtractFile(tmp.Write(name, bytes));
}

std::string UnZipTest::Out(const std::string& relative) const {
    if (!OutExists(relative)) return "<missing>";
    return testsupport::ReadFile(tmp.path() + "out/" + relative);
}

bool UnZipTest::OutExists(const std::string& relative) const {
    struct stat st {};
    return ::lstat((tmp.path() + "out/" + relative).c_str(), &st) == 0;
}

std::vector<int> UnZipTest::Codes() const {
    std::vector<int> codes;
    for (const Report& r : reports) codes.push_back(r.code);
    return codes;
}

int UnZipTest::CountOf(int code) const {
    int n = 0;
    for (const Report& r : reports) n += r.code == code;
    return n;
}

}  // namespace ziptest
