#include <gtest/gtest.h>

#include <optional>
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

}  // namespace
