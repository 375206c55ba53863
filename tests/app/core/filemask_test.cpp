/*
 * Tests MatchesFileMask with "*" and "?" wildcards. Case is ignored even outside ASCII, "?" stands
 * for one character rather than one byte, brackets are ordinary characters, and a long run of
 * stars still gives a quick answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/treescan.h"

using lorvane::app::MatchesFileMask;

// "*.*" matches every name, with or without a dot, while "*." does not match "readme".
TEST(FileMask, Matching) {
    struct Case {
        std::string name;
        std::string mask;
        bool match;
    };
    const std::vector<Case> cases = {
        {"a.txt", "*.TXT", true},
        {"A.TXT", "*.txt", true},
        {"a.txt.bak", "*.TXT", false},
        {"readme", "*.*", true},  // no dot, still every name
        {".hidden", "*.*", true},
        {"readme", "*.", false},
        {"ab.c", "?b.c", true},
        {"b.c", "?b.c", false},
        {"abc", "a*b*c", true},
        {"aXbYbZc", "a*b*c", true},
        {"aXbYbZ", "a*b*c", false},
        {"mississippi", "*sip*", true},
        {"mississippi", "m*iss*ppi", true},
        {"abc", "abc*", true},
        {"abc", "**", true},
        {"", "*", true},
        {"", "?", false},
        {"\xC3\xA9t\xC3\xA9.doc", "\xC3\x89T\xC3\x89.DOC", true},  // été / ÉTÉ
        {"\xC3\xA9.doc", "?.doc", true},                           // "?" is one character, not one byte
        {"[a].txt", "[A].TXT", true},                              // brackets are ordinary characters
        {"a\xFF.txt", "A\xFF.TXT", true},                          // malformed UTF-8 compares as it is
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesFileMask(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

// 5000 "a"s against 50 stars and a "b" that never comes: a matcher that retried every way of
// splitting the name among the stars would not finish, so this test checks that the work stays
// small.
TEST(FileMask, ManyStarsStayFast) {
    const std::string name(5000, 'a');
    const std::string mask = std::string(50, '*') + "b";
    EXPECT_FALSE(MatchesFileMask(name, mask));
    EXPECT_TRUE(MatchesFileMask(name + "b", mask));
}
