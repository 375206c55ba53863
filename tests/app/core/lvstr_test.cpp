/*
 * Exercises the lvstr string helpers through tables of cases, each run and compared with a failure
 * message naming the input. Positions are 1-based, and 0 means "not found" or "rejected", so a
 * start of 0, a start past the end or a bad list leaves the text as it was. The removing and
 * replacing helpers edit a std::string in place. FindDelimiter, NextToken and GetField step over
 * double-quoted runs, and FindWildcard takes "?" as any byte.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "app/core/lvstr.h"

using namespace lorvane::app::lvstr;
using namespace std::string_literals;

// '@' and '[' sit just outside 'A'..'Z', so they check that the swap stops exactly at the letter
// range.
TEST(LvStr, CaseSwapTableSwapsAsciiLettersOnly) {
    EXPECT_EQ(CaseSwapTable['A'], 'a');
    EXPECT_EQ(CaseSwapTable['z'], 'Z');
    EXPECT_EQ(CaseSwapTable['@'], '@');
    EXPECT_EQ(CaseSwapTable['['], '[');
    EXPECT_EQ(CaseSwapTable[0xC9], 0xC9);  // É stays
}

// The removing routines edit in place, keep the length, blank the freed tail
// and return the logical length.
TEST(LvStr, RemoveKeepsLengthAndReturnsLogicalLength) {
    // start is the 1-based position where removal begins, after is the whole string after the
    // call, and result is the returned logical length.
    struct Case {
        std::string s;
        std::string chars;
        int start;
        std::string after;
        int result;
    };
    // Worked cases: "a,b;c" minus ",;" keeps "abc", pads it with two blanks back to 5 bytes and
    // returns 3. ",a,b" from 3 keeps ",a", drops the second comma and returns 3. A rejected call
    // returns 0 rather than the length, unlike "nothing to remove", which returns 3.
    const std::vector<Case> cases = {
        {"a\tb", "\t", 1, "ab ", 2},
        {"", "\t", 1, "", 0},
        {"a,b;c", ",;", 1, "abc  ", 3},
        {",a,b", ",", 3, ",ab ", 3},                  // the part before start stays
        {"xyz", "q", 1, "xyz", 3},                    // nothing to remove
        {"abc", "", 1, "abc", 0},                     // empty list: nothing done
        {"abc", std::string(257, 'a'), 1, "abc", 0},  // list too long: nothing done
        {"abc", "a", 0, "abc", 0},                    // start 0
        {"abc", "a", 4, "abc", 0},                    // start past the end
        {"abc", "a", -2, "abc", 0},
    };
    for (const Case& c : cases) {
        std::string s = c.s;
        EXPECT_EQ(RemoveCharsFrom(s, c.chars, c.start), c.result) << c.s << " start " << c.start;
        EXPECT_EQ(s, c.after) << c.s;
    }
    std::string s = "a\tb";
    EXPECT_EQ(RemoveChars(s, "\t"), 2);
    EXPECT_EQ(s, "ab ");

    std::string e;
    EXPECT_EQ(RemoveChar(e, 'x'), 0);
    std::string r = "banana";
    // Three 'a' bytes go, so "bnn" is followed by three blanks and the call returns 3.
    EXPECT_EQ(RemoveChar(r, 'a'), 3);
    EXPECT_EQ(r, "bnn   ");
    // A full 256-byte list is still a valid list.
    std::string all;
    // All 256 byte values, byte 0 included; unlike the 257-byte list above, this one is accepted.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
    std::string t = "xy";
    EXPECT_EQ(RemoveChars(t, all), 0);
    EXPECT_EQ(t, "  ");
}

TEST(LvStr, ReplaceCharsInPlace) {
    struct Case {
        std::string s;
        std::string chars;
        int start;
        char newChar;
        std::string after;
    };
    // The first literal is split so that 'b' is not read as a further hex digit of \x01. "x1x1"
    // from 3 changes only the '1' at position 4.
    const std::vector<Case> cases = {
        {"a\x01"
         "b\x02",
         "\x01\x02", 1, ' ', "a b "},
        {"x1x1", "1", 3, '2', "x1x2"},
        {"abc", "", 1, '-', "abc"},
        {"abc", "a", 0, '-', "abc"},
        {"abc", "a", 4, '-', "abc"},
        {"", "a", 1, '-', ""},
    };
    for (const Case& c : cases) {
        std::string s = c.s;
        ReplaceCharsFrom(s, c.chars, c.start, c.newChar);
        EXPECT_EQ(s, c.after) << c.s;
    }
    std::string s = "a.b.c";
    ReplaceChars(s, ".", '/');
    EXPECT_EQ(s, "a/b/c");
    ReplaceChar(s, '/', '\\');
    EXPECT_EQ(s, "a\\b\\c");
    ReplaceChar(s, 'a', 'a');
    EXPECT_EQ(s, "a\\b\\c");
}

TEST(LvStr, FindExactAndWildcard) {
    struct Case {
        std::string s;
        std::string pattern;
        int start;
        int exact;
        int wildcard;
    };
    // In "abcabc" from 3, the "bc" at 2 lies before the start, so both finders report 5. With
    // start -1, only FindWildcard matches "AbC" at 2, taking "?" as any byte and ignoring case.
    // Start -3 begins at 3, past the 'b' at 2.
    const std::vector<Case> cases = {
        {"abcabc", "bc", 3, 5, 5},
        {"abc", "abcd", 1, 0, 0},
        {"abc", "c", 4, 0, 0},  // start past the end
        {"abc", "c", 0, 0, 0},
        {"", "a", 1, 0, 0},
        {"abc", "", 1, 0, 0},
        {"xAbC", "a?c", -1, 0, 2},  // negative start: caseless
        {"xAbC", "a?c", 1, 0, 0},
        {"abc", "b", -3, 0, 0},   // negative start counts from its magnitude
        {"a?c", "a?c", 1, 1, 1},  // "?" in the text is an ordinary byte
        {"axc", "a?c", 1, 0, 1},
        {"aab", "ab", 1, 2, 2},                // after a false start the scan goes on
        {"\xC9t\xE9", "\xE9T\xC9", -1, 0, 0},  // accented letters compare exactly
        {"abc", "c", INT_MIN, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FindExact(c.s, c.pattern, c.start), c.exact) << c.s << " / " << c.pattern << " @" << c.start;
        EXPECT_EQ(FindWildcard(c.s, c.pattern, c.start), c.wildcard) << c.s << " / " << c.pattern << " @" << c.start;
    }
}

TEST(LvStr, FindDelimiterSkipsQuotedParts) {
    struct Case {
        std::string s;
        std::string delims;
        int start;
        int result;
    };
    // In "\"a,b\",c" the quoted comma at 4 is skipped and the one at 6 is found. In "x\"y\"z" the
    // quote at 2 opens a quoted run, but the closing quote at 4 is returned.
    const std::vector<Case> cases = {
        {"a,b", ",", 1, 2},      {"\"a,b\",c", ",", 1, 6}, {"\"a,b", ",", 1, 0},  // unclosed quote hides the rest
        {"x\"y\"z", "\"", 1, 4},  // a closing quote can be the delimiter
        {"a,b", ",", 3, 0},      {"a,b", ",", 0, 0},       {"a,b", "", 1, 0},    {"a;b,c", ",;", 1, 2},
    };
    for (const Case& c : cases) EXPECT_EQ(FindDelimiter(c.s, c.delims, c.start), c.result) << c.s;
}

TEST(LvStr, ReplaceAll) {
    struct Case {
        std::string s;
        std::string find;
        std::string repl;
        bool ignoreCase;
        std::string after;
        int count;
    };
    // "aaa" with "aa": the match at 1 consumes two bytes and leaves one 'a' that cannot match,
    // giving "ba" and a count of 1. With ignoreCase set, "a?c" matches "ABC", "aXc" and "abc"
    // alike.
    const std::vector<Case> cases = {
        {"aaa", "aa", "b", false, "ba", 1},  // no overlapping matches
        {"abc", "", "x", false, "abc", 0},
        {"a-b-c", "-", "", false, "abc", 2},
        {"ABC aXc abc", "a?c", "#", true, "# # #", 3},
        {"ABC", "a?c", "#", false, "ABC", 0},
        {"a?c", "a?c", "#", false, "#", 1},
        {"x\r\ny\r\n", "\r\n", " ", true, "x y ", 2},
        {"ab", "ab", "abab", false, "abab", 1},  // replacement text is not searched again
        {"", "a", "b", false, "", 0},
    };
    for (const Case& c : cases) {
        std::string s = c.s;
        EXPECT_EQ(ReplaceAllEx(s, c.find, c.repl, c.ignoreCase), c.count) << c.s;
        EXPECT_EQ(s, c.after) << c.s;
    }
    std::string s = "one two one";
    EXPECT_EQ(ReplaceAll(s, "one", "1"), 2);
    EXPECT_EQ(s, "1 two 1");

    // Many replacements in a long text.
    std::string big(200000, 'x');
    EXPECT_EQ(ReplaceAll(big, "x", "yz"), 200000);
    EXPECT_EQ(big.size(), 400000u);
}

// Calls NextToken from position 1 until it sets pos to 0, keeping each token and the pos left
// after each call. The cap of 100 calls stops a pos that never reaches 0 from hanging the test.
std::vector<std::string> Tokens(const std::string& s, const std::string& delims,
                                std::vector<int>* positions = nullptr) {
    std::vector<std::string> out;
    int pos = 1;
    std::string token;
    for (int guard = 0; guard < 100; ++guard) {
        NextToken(s, delims, pos, token);
        out.push_back(token);
        if (positions != nullptr) positions->push_back(pos);
        if (pos == 0) break;
    }
    return out;
}

TEST(LvStr, NextTokenIsQuoteAware) {
    std::vector<int> positions;
    // "a" ends at the comma at 2, so pos becomes 3. The quoted token keeps its quotes and spans 3
    // to 7, with the comma at 8, so pos becomes 9. "d" ends the text and pos becomes 0.
    EXPECT_EQ(Tokens("a,\"b,c\",d", ",", &positions), (std::vector<std::string>{"a", "\"b,c\"", "d"}));
    EXPECT_EQ(positions, (std::vector<int>{3, 9, 0}));

    // A trailing delimiter adds no token of its own; the call after it ends.
    positions.clear();
    EXPECT_EQ(Tokens("a,,", ",", &positions), (std::vector<std::string>{"a", "", ""}));
    EXPECT_EQ(positions, (std::vector<int>{3, 4, 0}));

    // A start of 0 clears the token and leaves pos at 0; an empty delimiter list also ends the
    // scan at once.
    int pos = 0;
    std::string token = "old";
    NextToken("abc", ",", pos, token);
    EXPECT_EQ(token, "");
    EXPECT_EQ(pos, 0);
    pos = 1;
    NextToken("abc", "", pos, token);
    EXPECT_EQ(pos, 0);
}

TEST(LvStr, GetField) {
    // Two fields, each closed by the delimiter byte. Fields count from 1, so 3 and 4 lie past the
    // end and give an empty string, as do 0 and an empty record.
    const std::string rec = "x\x7fy\x7f";
    const std::string del = "\x7f";
    struct Case {
        std::string s;
        int n;
        bool keep;
        std::string field;
    };
    // With keep set, the field's closing delimiter is part of the result. A quoted field keeps its
    // quotes and the delimiter inside them.
    const std::vector<Case> cases = {
        {rec, 1, false, "x"},
        {rec, 2, false, "y"},
        {rec, 3, false, ""},
        {rec, 4, false, ""},
        {rec, 1, true, "x\x7f"},
        {rec, 0, false, ""},
        {"", 1, false, ""},
        {"a\x7f\"b\x7f"
         "c\"\x7f"
         "d",
         2, false,
         "\"b\x7f"
         "c\""},
        {"a\x7f\"b\x7f"
         "c\"\x7f"
         "d",
         3, true, "d"},  // last field has no delimiter
    };
    for (const Case& c : cases) EXPECT_EQ(GetField(c.s, del, c.n, c.keep), c.field) << c.n;
    EXPECT_EQ(GetField("a,b", "", 1, false), "");
}

TEST(LvStr, ExpandCharRange) {
    // upTo255 holds bytes 1 to 255, so its prefix of length 'c' (99) is exactly bytes 1 to 'c'.
    std::string upTo255;
    for (int b = 1; b < 256; ++b) upTo255.push_back(static_cast<char>(b));
    std::string az;
    for (char c = 'a'; c <= 'z'; ++c) az.push_back(c);

    struct Case {
        std::string spec;
        std::string chars;
    };
    // A dash joins the bytes on either side in either direction, and a middle byte can close one
    // range and open the next ("a-c-e"). A trailing dash gives an empty list, as does a spec that
    // would expand past 256 bytes.
    const std::vector<Case> cases = {
        {"a-d", "abcd"},
        {"d-a", "dcba"},
        {"a-c-e", "abcde"},
        {"-c", upTo255.substr(0, 'c')},  // a leading range starts after byte 0
        {"a-", ""},
        {"a-a", "a"},
        {"a-z", az},
        {"xyz", "xyz"},
        {""s, ""},
        {"\0-\xff"s, "\0"s + upTo255},  // exactly 256
        {"\0-\xff"s + "a", ""},         // 257: too many
    };
    for (const Case& c : cases) {
        // Seeded with "old" to show that the output replaces the string rather than being appended
        // to it.
        std::string chars = "old";
        ExpandCharRange(c.spec, chars);
        EXPECT_EQ(chars, c.chars) << c.spec;
    }

    // The control-character set of the match display.
    std::string spec;
    // Bytes 0 to 8, then 10 to 14, where 14 also opens the range to 0x1f, then 0x7f to 0xff: 9 + 5
    // + 2 + 3 = 19 bytes.
    for (int b = 0; b <= 8; ++b) spec.push_back(static_cast<char>(b));
    for (int b = 10; b <= 14; ++b) spec.push_back(static_cast<char>(b));
    spec += "-\x1f\x7f-\xff";
    ASSERT_EQ(spec.size(), 19u);
    std::string chars;
    ExpandCharRange(spec, chars);
    std::string expected;
    // Every byte except 9 and 32 to 126, that is 9 + 22 + 129 = 160 bytes in ascending order.
    for (int b = 0; b <= 255; ++b) {
        if (b == 9 || (b > 31 && b < 127)) continue;
        expected.push_back(static_cast<char>(b));
    }
    EXPECT_EQ(chars, expected);
}
