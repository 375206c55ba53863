/*
 * Tests the wildcard matcher and the folder-part splitter used for member selection. Matching
 * ignores ASCII case ('B?D' matches 'bxd') and treats brackets literally. '?' must consume exactly
 * one character, and '*' may consume none. The splitter accepts both separators and keeps a
 * drive's root.
 */
#include "archives/core/masks.h"

#include <gtest/gtest.h>

#include <chrono>

namespace lorvane::archives {
namespace {

TEST(Masks, Matching) {
    const struct {
        const char* mask;
        const char* name;
        bool matches;
    } cases[] = {
        {"*.*", "a.b.c", true},
        {"*.*", "file.txt", true},
        {"*.*", "readme", false},  // member selection retries with a '.'
        {"B?D", "bxd", true},
        {"B?D", "BXD", true},
        {"B?D", "BD", false},
        {"B?D", "BXXD", false},
        {"B?", "B", false},      // '?' never matches the end
        {"*B?D", "BBXD", true},  // needs the retry of the star
        {"*?", "", true},        // a star's question marks add nothing
        {"*??x", "x", true},
        {"*", "", true},
        {"", "", true},
        {"", "a", false},
        {"*.", "readme", true},  // '.' appended before matching
        {"*.", "readme.", true},
        {"*.", "readme.txt", false},
        {"[a]", "[A]", true},  // brackets are plain characters
        {"[a]", "a", false},
        {"\xC3\xA9*", "\xC3\x89.txt", false},  // accented letters compare exactly
        {"a*b*c", "axxbyyc", true},
        {"a*b*c", "axxbyyd", false},
    };
    // The mask and name are streamed on failure so the failing case is named.
    for (const auto& c : cases) EXPECT_EQ(MatchesMask(c.name, c.mask), c.matches) << c.mask << " / " << c.name;
}

// Forty-one stars over a 255-character name would take exponential time with naive backtracking.
// The two-second bound checks that the matcher avoids that growth for both a failing and a
// matching name.
TEST(Masks, ManyStarsStayFast) {
    std::string mask;
    for (int i = 0; i < 40; ++i) mask += "*a";
    mask += "*b";
    const std::string name(255, 'a');
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(MatchesMask(name, mask));
    EXPECT_TRUE(MatchesMask(name + "b", mask));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
}

TEST(Masks, MemberDirPart) {
    const struct {
        const char* path;
        const char* dir;
    } cases[] = {
        {"file.txt", ""},        {"dir\\sub\\file.txt", "dir\\sub"},
        {"dir/file.txt", "dir"}, {"C:\\", "C:\\"},
        {"C:\\x.txt", "C:\\"},   {"C:x.txt", "C:"},
        {"\\x.txt", ""},
    };
    // "C:\" keeps its backslash as the root, while a lone leading backslash leaves an empty folder
    // part.
    for (const auto& c : cases) EXPECT_EQ(MemberDirPart(c.path), c.dir) << c.path;
}

}  // namespace
}  // namespace lorvane::archives
