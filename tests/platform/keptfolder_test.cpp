#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <regex>
#include <string>

#include "platform/files/keptfolder.h"
#include "tests/support/testsupport.h"

using namespace lorvane::platform;
using lorvane::testsupport::ScopedEnv;

namespace {

TEST(KeptFolder, DataHomeWhenAbsoluteElseTheHomeFolders) {
    const ScopedEnv home("HOME", "/home/someone");
    const struct {
        std::optional<std::string> dataHome;
        std::string folder;
    } cases[] = {
        {std::nullopt, "/home/someone/.local/share/Lorvane/kept/"},
        {"", "/home/someone/.local/share/Lorvane/kept/"},
        {"relative/share", "/home/someone/.local/share/Lorvane/kept/"},
        {"/data", "/data/Lorvane/kept/"},
        {"/data/", "/data/Lorvane/kept/"},
    };
    for (const auto& c : cases) {
        const ScopedEnv dataHome("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(KeptFolder(), c.folder) << c.dataHome.value_or("(unset)");
    }
}

// A long name is cut to leave room for the time and the suffix, between
// two characters: the kept copy's name is still UTF-8 where the file's was,
// so that the path a message shows names the file. Bytes of a name that is
// no UTF-8 are cut where they fall, never all of them.
TEST(KeptFolder, LongNameIsCutBetweenCharacters) {
    // `head`, then `n` times `text`.
    const auto times = [](int n, const std::string& text, std::string head = {}) {
        for (int i = 0; i < n; ++i) head += text;
        return head;
    };
    const struct {
        const char* name;
        std::string fileName;
        std::string stem;
    } cases[] = {
        {"one-byte characters", std::string(250, 'a') + ".txt", std::string(200, 'a')},
        {"two-byte characters", times(150, "\u00e9", "a") + ".txt", times(99, "\u00e9", "a")},
        {"70 three-byte characters", times(70, "\u6f22") + ".txt", times(66, "\u6f22")},
        {"four-byte characters", times(60, "\U0001f600", "a") + ".txt", times(49, "\U0001f600", "a")},
        {"no extension", times(70, "\u6f22"), times(66, "\u6f22")},
        {"bytes that are no UTF-8", std::string(250, '\xa0') + ".txt", std::string(197, '\xa0')},
    };
    lorvane::testsupport::TempDir dir;
    const ScopedEnv dataHome("XDG_DATA_HOME", dir / "data");
    const std::string copy = dir.Write("copy", "the original\n");
    const int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string kept = KeepInKeptFolder(fd, c.fileName);
        const std::string folder = dir / "data/Lorvane/kept/";
        EXPECT_TRUE(kept.starts_with(folder + c.stem + ".")) << kept;
        const std::string extension = c.fileName.ends_with(".txt") ? R"(\.txt)" : "";
        EXPECT_TRUE(std::regex_match(kept.substr(std::min(folder.size() + c.stem.size(), kept.size())),
                                     std::regex(R"(\.\d{8}-\d{6}-[A-Za-z0-9]{6})" + extension)))
            << kept;
        EXPECT_EQ(lorvane::testsupport::ReadFile(kept), "the original\n");
    }
    ::close(fd);
}

}  // namespace
