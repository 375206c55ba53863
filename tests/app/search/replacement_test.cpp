#include <gtest/gtest.h>

#include <string>

#include "app/search/pcreregex.h"

using lorvane::app::search::TPcreRegEx;

namespace {

struct Replaced {
    std::string line;
    int occurrences = 0;
};

// The replace loop over one line: MatchFirst, then MatchNext, each match
// replaced as it is found.
Replaced ReplaceInLine(const std::string& pattern, const std::string& replacement, const std::string& line,
                       unsigned options = lorvane::app::search::preUnGreedy) {
    TPcreRegEx re;
    re.SetRegEx(pattern);
    re.SetOptions(options);
    re.SetReplacement(replacement);
    re.SetSubjectText(line);
    Replaced r;
    if (re.MatchFirst()) {
        re.ReplaceMatch();
        ++r.occurrences;
        while (re.MatchNext()) {
            re.ReplaceMatch();
            ++r.occurrences;
        }
    }
    r.line = re.SubjectText();
    return r;
}

struct ExpandCase {
    const char* pattern;
    const char* replacement;
    std::string line;  // Windows-1252 bytes
    std::string expected;
};

class Expansion : public ::testing::TestWithParam<ExpandCase> {};

TEST_P(Expansion, LineAfterReplacing) {
    const ExpandCase& c = GetParam();
    EXPECT_EQ(ReplaceInLine(c.pattern, c.replacement, c.line).line, c.expected)
        << "pattern " << c.pattern << " replacement " << c.replacement;
}

const char kTwelve[] = "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)";
// Groups 11 and 12 are optional: in "abcdefghij" the highest group taking
// part is 10, whatever the pattern holds.
const char kTwelveTenTakePart[] = "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)?(l)?$";

INSTANTIATE_TEST_SUITE_P(
    Forms, Expansion,
    ::testing::Values(
        // Group references, both introducers.
        ExpandCase{"(joe):(host)", "$2 at \\1", "joe:host", "host at joe"},
        ExpandCase{"(b)", "[\\0|$0]", "abc", "a[b|b]c"}, ExpandCase{"(b)(c)", "${2}${1}${0}", "abcd", "acbbcd"},
        ExpandCase{"(b)", "${007}", "abc", "ac"},
        // Two digits only when the match has that many groups.
        ExpandCase{"(a)(b)(c)", "$12", "abc", "a2"}, ExpandCase{kTwelve, "$12\\11|$1x", "abcdefghijkl", "lk|ax"},
        ExpandCase{kTwelveTenTakePart, "$10.$11.\\12", "abcdefghij", "j.a1.a2"},
        ExpandCase{"(b)", "$05", "abc", "ab5c"},
        // References beyond the match's groups, or to groups that did not
        // take part, are removed.
        ExpandCase{"(b)", "<$5|\\7|${12}|${99999999999}>", "abc", "a<|||>c"},
        ExpandCase{"(a)|(b)", "[$1$2]", "b", "[b]"}, ExpandCase{"(a)|(b)(c)?", "[$1|$2|$3]", "b", "[|b|]"},
        // Escapes.
        ExpandCase{"b", "\\\\|\\$|$$", "abc", "a\\|$|$c"}, ExpandCase{"b", "\\n\\t$x$\\1", "abc", "a\\n\\t$x$\\1c"},
        // A final backslash or dollar stays.
        ExpandCase{"b", "x\\", "abc", "ax\\c"}, ExpandCase{"b", "x$", "abc", "ax$c"},
        ExpandCase{"b", "\\", "abc", "a\\c"},
        // Named groups.
        ExpandCase{"(?P<word>b)", "${word}\\g<word>\\G<word>", "abc", "abbbc"},
        ExpandCase{"(?P<w_2>b)", "${w_2}", "abc", "abc"}, ExpandCase{"(b)", "${x}", "abc", "a${x}c"},
        ExpandCase{"(b)", "[\\g<x>]", "abc", "a[]c"}, ExpandCase{"(b)", "\\g<1>\\g<x\\gx", "abc", "a\\g<1>\\g<x\\gxc"},
        ExpandCase{"(b)", "${}${1${x", "abc", "a${}${1${xc"}, ExpandCase{"(?P<n>b)|(?P<m>c)", "[${m}]", "b", "[]"},
        // Braces only after a dollar, case letters only after a backslash.
        ExpandCase{"(b)", "\\{1}\\U{1}$U1", "abc", "a\\{1}\\U{1}$U1c"},
        ExpandCase{"(b)", "\\Ux\\U", "abc", "a\\Ux\\Uc"},
        // Case conversions.
        ExpandCase{"(world)", "\\U1", "hello world", "hello WORLD"},
        ExpandCase{"(WORLD)", "\\L1|\\l1", "WORLD", "world|world"}, ExpandCase{"(hELLO)", "\\F1", "hELLO", "Hello"},
        ExpandCase{"(o'neil-smith)", "\\I1", "o'neil-smith", "O'neil-Smith"},
        ExpandCase{"('tis)", "\\I1", "'tis", "'Tis"},
        ExpandCase{"^(.+)$", "\\i1",
                   "hello wORLD(x)y.z<a?b[c{d\xB7"
                   "e/f:g",
                   "Hello World(X)Y.Z<A?B[C{D\xB7"
                   "E/f:g"},
        ExpandCase{"^(.+)$", "\\I1", "''x", "''X"}, ExpandCase{"(b)(c)", "\\U0\\U2", "abcd", "aBCCd"},
        ExpandCase{"(b)", "[\\U7]", "abc", "a[]c"},
        // Accented letters follow the code page: é/É, š/Š, œ/Œ, ÿ/Ÿ; ß, µ
        // and × have no partner.
        ExpandCase{"^(.+)$", "\\U1", "caf\xE9 \x9A\x9C\xFF \xDF\xB5\xF7", "CAF\xC9 \x8A\x8C\x9F \xDF\xB5\xF7"},
        ExpandCase{"^(.+)$", "\\L1", "\xC0\x8A\xD7\x9F", "\xE0\x9A\xD7\xFF"},
        ExpandCase{"^(.+)$", "\\F1", "\xE9T\xC9", "\xC9t\xE9"},
        // Text inserted for a group is not scanned again.
        ExpandCase{"(\\$1)", "$1\\U1", "$1", "$1$1"},
        // An empty replacement deletes.
        ExpandCase{"b", "", "abcb", "ac"}));

TEST(ReplaceMatch, EveryMatchOfTheLineOnceAndNeverTheInsertedText) {
    struct Case {
        const char* pattern;
        const char* replacement;
        const char* line;
        const char* expected;
        int occurrences;
    };
    const Case cases[] = {
        {"a", "aa", "banana", "baanaanaa", 3},
        {"a", "", "aaa", "", 3},
        {"an", "n", "banana", "bnna", 2},
        {"x", "y", "banana", "banana", 0},
        {"a+", "<$0>", "caaat", "c<a><a><a>t", 3},  // lazy quantifiers
        {"a+?", "<$0>", "caaat", "c<aaa>t", 1},
        // The next match is looked for in the changed text: the look-behind
        // sees what was inserted.
        {"(?<=a)b", "a", "abbb", "aaaa", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " -> " + c.replacement);
        const Replaced r = ReplaceInLine(c.pattern, c.replacement, c.line);
        EXPECT_EQ(r.line, c.expected);
        EXPECT_EQ(r.occurrences, c.occurrences);
    }
}

TEST(ReplaceMatch, CaselessPatternAndNothingWithoutAMatch) {
    EXPECT_EQ(ReplaceInLine("\xC3\x89t\xC3\x89", "x", "\xE9t\xE9 \xC9T\xC9",
                            lorvane::app::search::preUnGreedy | lorvane::app::search::preCaseLess)
                  .line,
              "x x");

    TPcreRegEx re;
    re.SetRegEx("b");
    re.SetReplacement("x");
    re.SetSubjectText("abc");
    re.ReplaceMatch();  // no match current yet
    EXPECT_EQ(re.SubjectText(), "abc");
    ASSERT_TRUE(re.MatchFirst());
    re.ReplaceMatch();
    EXPECT_FALSE(re.HasMatch());
    re.ReplaceMatch();  // the match is forgotten
    EXPECT_EQ(re.SubjectText(), "axc");
    EXPECT_FALSE(re.MatchNext());
    // The subject and its offsets stay in step after the splice.
    re.SetReplacement("[$0]");
    re.SetSubjectText("bbb");
    ASSERT_TRUE(re.MatchFirst());
    re.ReplaceMatch();
    ASSERT_TRUE(re.MatchNext());
    EXPECT_EQ(re.MatchOffset(), 4);
    EXPECT_EQ(re.MatchedText(), "b");
}

}  // namespace
