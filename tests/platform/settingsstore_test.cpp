/*
 * Checks that values written to a SettingsStore and flushed read back with their written types
 * when a second store opens the same file. Each test uses a file in its own temporary folder.
 * Wrong types and malformed hand-edited entries read as missing, not as converted values.
 */
#include <gtest/gtest.h>

#include "platform/settings/settingsstore.h"
#include "tests/support/testsupport.h"

using lorvane::platform::SettingsStore;

TEST(SettingsStore, ValuesKeepTheirTypesAcrossReopen) {
    lorvane::testsupport::TempDir dir;
    const std::string file = dir / "Dunmarsh.ini";
    // The bytes 0x7F and 0x80 are not valid UTF-8 on their own, so this checks that strings
    // round-trip byte for byte.
    std::string ansi =
        "a\x7F"
        "b\x80";  // saved-search separators
    {
        SettingsStore s(file);
        s.WriteInteger("MaxMatches", 100);
        // This is the lowest 32-bit int, written this way because the literal 2147483648 does not
        // fit an int.
        s.WriteInteger("Negative", -2147483647 - 1);
        s.WriteBool("ShowHint", true);
        s.WriteString("Editor", "xdg-open");
        s.WriteString("StartupDir", "/home/\xC3\xA9t\xC3\xA9");
        s.WriteString("Searches", ansi);
        s.WriteString("Empty", "");
        s.WriteString("Path\\Like/Name", "x");
        // The flush must succeed inside the scope so that the reopened store sees the values.
        ASSERT_TRUE(s.Flush());
    }
    SettingsStore s(file);
    EXPECT_EQ(s.ReadInteger("MaxMatches"), 100);
    EXPECT_EQ(s.ReadInteger("Negative"), -2147483647 - 1);
    EXPECT_EQ(s.ReadBool("ShowHint"), true);
    // A bool also reads back as the integer 1.
    EXPECT_EQ(s.ReadInteger("ShowHint"), 1);
    EXPECT_EQ(s.ReadString("Editor"), "xdg-open");
    EXPECT_EQ(s.ReadString("StartupDir"), "/home/\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(s.ReadString("Searches"), ansi);
    EXPECT_EQ(s.ReadString("Empty"), "");
    EXPECT_EQ(s.ReadString("Path\\Like/Name"), "x");
    // Wrong type and missing values read as missing.
    EXPECT_FALSE(s.ReadInteger("Editor").has_value());
    EXPECT_FALSE(s.ReadString("MaxMatches").has_value());
    EXPECT_FALSE(s.ReadBool("Nothing").has_value());
    EXPECT_TRUE(s.ValueExists("Editor"));
    s.DeleteValue("Editor");
    EXPECT_FALSE(s.ValueExists("Editor"));
}

TEST(SettingsStore, HandEditedGarbageReadsAsMissing) {
    lorvane::testsupport::TempDir dir;
    const std::string file =
        dir.Write("Dunmarsh.ini", "[Dunmarsh]\nMaxMatches=dword:12x\nBig=dword:99999999999\nPlain=hello\n");
    SettingsStore s(file);
    EXPECT_FALSE(s.ReadInteger("MaxMatches").has_value());
    EXPECT_FALSE(s.ReadInteger("Big").has_value());
    EXPECT_FALSE(s.ReadString("Plain").has_value());
}
