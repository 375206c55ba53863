// Helpers shared by the tests: scratch folders, file writing, fixture paths.
#pragma once

#include <string>
#include <string_view>

namespace testsupport {

// A fresh folder under the system's temporary folder, removed with its
// content when the object goes (symbolic links inside are not followed).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    // Ends in '/'.
    const std::string& path() const { return path_; }
    // path() + relative; missing parent folders of `relative` are created by Write.
    std::string operator/(std::string_view relative) const { return path_ + std::string(relative); }
    // Writes a file (creating parent folders); returns its full path.
    std::string Write(std::string_view relative, std::string_view bytes) const;
    std::string MakeDir(std::string_view relative) const;

private:
    std::string path_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);

// ../shared/fixtures/<relative>; empty when the shared folder is absent.
std::string SharedFixture(std::string_view relative);
// tests/data/<relative>.
std::string TestData(std::string_view relative);
// The folder of the built program and its helpers, ending in '/'.
std::string BinDir();

}  // namespace testsupport

// Skips the current test when a shared fixture is missing.
#define REQUIRE_SHARED_FIXTURE(var, rel)                                   \
    const std::string var = testsupport::SharedFixture(rel);               \
    if (var.empty()) GTEST_SKIP() << "shared fixture missing: " << (rel)
