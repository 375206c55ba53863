// Helpers shared by the tests: scratch folders, file writing, fixture paths.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lorvane::testsupport {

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

// Sets an environment variable (or unsets it: nullopt) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, std::string_view bytes);

// Runs `step` on a thread of its own and waits up to `limit` for it; true
// when it ended (an exception it threw is thrown again here). A step still
// waiting then is released by opening the other ends of the FIFO `fifo`, so
// that a reader that blocks on it fails its test instead of hanging it.
bool FinishesWithoutBlocking(const std::string& fifo, std::function<void()> step,
                             std::chrono::seconds limit = std::chrono::seconds(10));

// How a child process that runs `body` and then exits with 0 ended
// (waitpid's status); -1 when there was none.
int ChildStatus(const std::function<void()>& body);

// Runs `start` (what the program's main() does first) and then `body` in a
// child process whose file size limit (ulimit -f) is `limitBytes`; the text
// `body` returns. A child that does not end normally fails the test and
// gives nullopt.
std::optional<std::string> RunUnderFileSizeLimit(uint64_t limitBytes, const std::function<void()>& start,
                                                 const std::function<std::string()>& body);

// ../shared/fixtures/<relative>; empty when the shared folder is absent.
std::string SharedFixture(std::string_view relative);
// tests/data/<relative>.
std::string TestData(std::string_view relative);
// The folder of the built program and its helpers, ending in '/'.
std::string BinDir();

}  // namespace lorvane::testsupport

// Skips the current test when a shared fixture is missing.
#define REQUIRE_SHARED_FIXTURE(var, rel)                              \
    const std::string var = lorvane::testsupport::SharedFixture(rel); \
    if (var.empty()) GTEST_SKIP() << "shared fixture missing: " << (rel)
