/*
 * Checks the regex wrapper the search relies on. Each case builds a TPcreRegEx with Make, gives it
 * a subject and then either counts matches or inspects them, using MatchFirst followed by
 * MatchNext until it returns false. The parameterized suite counts every row two ways, through
 * that loop over the bytes and through CountWide over the subject widened by WidenSubject, and the
 * two totals must agree. The single tests pin down 1-based offsets, groups, the wording of compile
 * errors, recompiling after a change of pattern or options, and subjects of several megabytes.
 */
#include "app/search/pcreregex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lorvane::app::search::TPcreRegEx;

namespace {

// Counts as the search does: MatchFirst, then MatchNext until false.
int Count(TPcreRegEx& re, const std::string& subject) {
    // The subject is set before MatchFirst, and MatchNext is only called after MatchFirst
    // succeeded, so a result of zero means the first attempt already failed.
    re.SetSubjectText(subject);
    int n = 0;
    if (re.MatchFirst()) {
        ++n;
        while (re.MatchNext()) ++n;
    }
    return n;
}

// Defaults to preUnGreedy, which makes quantifiers lazy; passing 0 gives PCRE's usual greedy
// quantifiers.
TPcreRegEx Make(const std::string& pattern, unsigned options = lorvane::app::search::preUnGreedy) {
    TPcreRegEx re;
    re.SetRegEx(pattern);
    re.SetOptions(options);
    return re;
}

struct CountCase {
    const char* pattern;
    unsigned options;
    std::string subject;  // Windows-1252 bytes
    // The count that both Count and CountWide must reach for this row.
    int expected;
};

constexpr unsigned kLazy = lorvane::app::search::preUnGreedy;
// Used by the case-folding rows, which need both lazy quantifiers and caseless matching.
constexpr unsigned kLazyCaseless = lorvane::app::search::preUnGreedy | lorvane::app::search::preCaseLess;

class PatternCounts : public ::testing::TestWithParam<CountCase> {};

TEST_P(PatternCounts, CountsLikeTheSearchLoop) {
    const CountCase& c = GetParam();
    // The same object serves both counts, so CountWide runs on a regex that Count has already
    // compiled.
    TPcreRegEx re = Make(c.pattern, c.options);
    EXPECT_EQ(Count(re, c.subject), c.expected) << "pattern " << c.pattern;
    std::u16string wide;
    // WidenSubject fills wide from the byte subject, so CountWide sees the same text in wider code
    // units.
    lorvane::app::search::WidenSubject(c.subject, wide);
    EXPECT_EQ(re.CountWide(wide), c.expected) << "pattern " << c.pattern;
}

// Each row holds a pattern, options, subject bytes and the expected count. For example, lazy "a+"
// over "aaa" stops after one character each time and gives 3, while "a+?" under preUnGreedy
// becomes greedy again and takes all three at once, giving 1.
INSTANTIATE_TEST_SUITE_P(
    Semantics, PatternCounts,
    ::testing::Values(
        // Lazy by default; "?" after a quantifier makes it greedy again.
        CountCase{"a+", kLazy, "aaa", 3}, CountCase{"a+?", kLazy, "aaa", 1}, CountCase{"a+", 0, "aaa", 1},
        // Never an empty match: x* finds every single x, \b alone nothing.
        CountCase{"x*", kLazy, "xx-x", 3}, CountCase{"\\b", kLazy, "one two", 0}, CountCase{"a?", kLazy, "bbb", 0},
        // Code-page case pairs fold (é/É, Š/š, Œ/œ, Ÿ/ÿ, Ž/ž) but only caselessly.
        CountCase{"\xC3\xA9", kLazyCaseless, "\xC9\xE9", 2}, CountCase{"\xC3\xA9", kLazy, "\xC9\xE9", 1},
        CountCase{"\xC5\xA0", kLazyCaseless, "\x8A\x9A", 2}, CountCase{"\xC5\x93", kLazyCaseless, "\x8C\x9C", 2},
        CountCase{"\xC3\xBF", kLazyCaseless, "\x9F\xFF", 2}, CountCase{"\xC5\xBD", kLazyCaseless, "\x8E\x9E", 2},
        // Letters, digits and spaces of the code page.
        CountCase{"\\w+", 0,
                  "caf\xE9 \x9A"
                  "est",
                  2},
        CountCase{"^\\w+$", kLazy, "\xE9t\xE9", 1},
        CountCase{"\\d", kLazy,
                  "\xB2"
                  "1",
                  1},
        CountCase{"\\s", kLazy,
                  "a\xA0"
                  "b",
                  1},
        CountCase{"\\bcaf\xC3\xA9\\b", kLazy, "caf\xE9s caf\xE9", 1},
        // Escapes of 0x80..0x9F name the code page's characters; typed ones match too.
        CountCase{"\\x80", kLazy, "\x80\x80", 2}, CountCase{"\\x{80}", kLazy, "\x80", 1},
        CountCase{"\\200", kLazy, "\x80", 1}, CountCase{"\\o{200}", kLazy, "\x80", 1},
        CountCase{"\xE2\x82\xAC", kLazy, "a\x80", 1}, CountCase{"\\x9f", kLazyCaseless, "\xFF", 1},
        CountCase{"[\\x80-\\xFF]", kLazy, std::string("\x7F\x80\x9F\xA0\xFF", 5), 4},
        CountCase{"[^\\x00-\\x7f]", kLazy, std::string("a\x80\x99\xE9", 4), 3},
        CountCase{"[\\x80-\\x8A]", kLazy, std::string("\x80\x85\x8A\x8B", 4), 3}, CountCase{"\\xE9", kLazy, "\xE9", 1},
        CountCase{"\\t\\x41", kLazy, "\tA", 1},
        // Back references stay back references.
        CountCase{"(a)\\1", kLazy, "aab", 1}, CountCase{"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)\\10", kLazy, "abcdefghijj", 1},
        // A typed character outside the code page never matches.
        CountCase{"\xCE\xA9", kLazy, "?O", 0}, CountCase{"a\xCE\xA9?", kLazy, "ab", 1},
        // Anchors and the dot see the whole subject.
        CountCase{"^a", kLazy, "a\na", 1}, CountCase{"a$", kLazy, "a\na\n", 1}, CountCase{"a.b", kLazy, "a\nb axb", 1},
        // Lookbehind sees the text before the next start.
        CountCase{"(?<=a)b", kLazy, "abab", 2}));

// Although "a*" can match empty text, an empty subject gives no match, and HasMatch stays false
// afterwards.
TEST(PcreRegEx, EmptySubjectNeverMatches) {
    TPcreRegEx re = Make("a*");
    re.SetSubjectText("");
    EXPECT_FALSE(re.MatchFirst());
    EXPECT_FALSE(re.HasMatch());
}

// Positions count bytes from 1. The two high bytes are positions 1 and 2 and 'a' is 3, so greedy
// "bb" starts at 4 with length 2. The second run starts after 'c' (6) and the space (7), at 8.
TEST(PcreRegEx, OffsetsAreOneBasedBytePositions) {
    TPcreRegEx re = Make("b+", 0);
    re.SetSubjectText(
        "\xE9\x80"
        "abbc bb");
    ASSERT_TRUE(re.MatchFirst());
    EXPECT_EQ(re.MatchOffset(), 4);
    EXPECT_EQ(re.MatchLength(), 2);
    EXPECT_EQ(re.MatchedText(), "bb");
    ASSERT_TRUE(re.MatchNext());
    EXPECT_EQ(re.MatchOffset(), 8);
    // Once the matches are used up, MatchNext returns false and the current match is cleared, so
    // HasMatch is false too.
    EXPECT_FALSE(re.MatchNext());
    EXPECT_FALSE(re.HasMatch());
}

// Named groups share the numbering, so "year" is group 1, and an unknown name gives -1. Optional
// group 2 takes no part in the match, so its offset and length are 0. An index past GroupCount,
// such as 9, also reports offset 0. "2009" starts at position 4 of "on 2009-12.".
TEST(PcreRegEx, GroupsAndNamedGroups) {
    TPcreRegEx re = Make("(?<year>\\d{4})-(x)?(\\d\\d)", 0);
    re.SetSubjectText("on 2009-12.");
    ASSERT_TRUE(re.MatchFirst());
    EXPECT_EQ(re.GroupCount(), 3);
    EXPECT_EQ(re.NamedGroup("year"), 1);
    EXPECT_EQ(re.NamedGroup("month"), -1);
    EXPECT_EQ(re.GroupOffset(1), 4);
    EXPECT_EQ(re.Group(1), "2009");
    EXPECT_EQ(re.GroupOffset(2), 0);  // unset
    EXPECT_EQ(re.GroupLength(2), 0);
    EXPECT_EQ(re.Group(3), "12");
    EXPECT_EQ(re.GroupOffset(9), 0);
}

// With 120 groups, 240 'a's hold two whole matches, and group 120 of a single match reports offset
// 120, so group numbers above 99 work.
TEST(PcreRegEx, MatchWithMoreThanNinetyNineGroupsCounts) {
    std::string pattern;
    for (int i = 0; i < 120; ++i) pattern += "(a)";
    TPcreRegEx re = Make(pattern);
    EXPECT_EQ(Count(re, std::string(240, 'a')), 2);
    re.SetSubjectText(std::string(120, 'a'));
    ASSERT_TRUE(re.MatchFirst());
    EXPECT_EQ(re.GroupOffset(120), 120);
}

// The error comes from MatchFirst and not from SetRegEx, so compiling waits until matching. Each
// message must begin with the prefix and offset and carry further text after it. Offsets count
// typed characters: "ab(c" fails at 4, the end of the pattern, and two two-byte characters
// followed by "(" fail at 3.
TEST(PcreRegEx, CompileErrorsNameTheTypedOffset) {
    struct Case {
        const char* pattern;
        const char* start;
    } cases[] = {
        {"ab(c", "TPcreRegEx.Compile() - Error in regex at offset 4: "},
        // Offsets count typed characters, not bytes or translated code units.
        {"\xC3\xA9\xC3\xA9(", "TPcreRegEx.Compile() - Error in regex at offset 3: "},
        {"\\x80\\x80(", "TPcreRegEx.Compile() - Error in regex at offset 9: "},
        {"*a", "TPcreRegEx.Compile() - Error in regex at offset 0: "},
        {"[\\xFF-\\x80]", "TPcreRegEx.Compile() - Error in regex at offset "},
    };
    for (const Case& c : cases) {
        TPcreRegEx re = Make(c.pattern);
        re.SetSubjectText("abc");
        try {
            re.MatchFirst();
            ADD_FAILURE() << "no error for " << c.pattern;
        } catch (const lorvane::app::search::TPcreRegExError& e) {
            // rfind(prefix, 0) == 0 is a starts-with test.
            EXPECT_EQ(std::string(e.what()).rfind(c.start, 0), 0u) << e.what();
            EXPECT_GT(std::string(e.what()).size(), std::string(c.start).size()) << "the message follows";
        }
    }
}

// A default-constructed TPcreRegEx has no pattern, and MatchFirst throws this fixed message
// instead of compiling an empty pattern.
TEST(PcreRegEx, EmptyPatternError) {
    TPcreRegEx re;
    re.SetSubjectText("abc");
    try {
        re.MatchFirst();
        FAIL();
    } catch (const lorvane::app::search::TPcreRegExError& e) {
        EXPECT_STREQ(e.what(), "TPcreRegEx.Compile() - Please specify a regular expression in RegEx first");
    }
}

// SetOptions clears the compiled state, and the next Count compiles again, now caselessly, so
// "ABC" counts too. A new pattern also takes effect: a caseless "b" finds both b's.
TEST(PcreRegEx, ChangingPatternOrOptionsRecompiles) {
    TPcreRegEx re = Make("abc");
    EXPECT_EQ(Count(re, "ABC abc"), 1);
    re.SetOptions(lorvane::app::search::preUnGreedy | lorvane::app::search::preCaseLess);
    EXPECT_FALSE(re.Compiled());
    EXPECT_EQ(Count(re, "ABC abc"), 2);
    re.SetRegEx("b");
    EXPECT_EQ(Count(re, "ABC abc"), 2);
}

// 2 << 20 is 2,097,152 'a's followed by one 'c'. Each pattern has to step through the whole run
// and ends with exactly one match that reaches the 'c'.
TEST(PcreRegEx, WholeBinaryFilesMatchWithoutStackTrouble) {
    // Deep backtracking over megabytes: JIT or interpreter, the result is the same.
    std::string subject(2 << 20, 'a');
    subject += 'c';
    TPcreRegEx re = Make("(a|b)*?c", 0);
    EXPECT_EQ(Count(re, subject), 1);
    TPcreRegEx lazy = Make("(?:x|a)+c");
    EXPECT_EQ(Count(lazy, subject), 1);
}

}  // namespace
