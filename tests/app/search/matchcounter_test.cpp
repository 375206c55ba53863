// The fast counting must give exactly what the plain match loop gives.
#include "app/search/matchcounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "app/search/candidatelines.h"
#include "app/search/literalscan.h"
#include "app/search/patternliterals.h"
#include "app/search/pcreregex.h"
#include "app/search/textlines.h"

using namespace lorvane::app::search;

namespace {

// Counts the matches the pattern object itself reports on one subject: MatchFirst, then MatchNext
// until it fails. It gives 0 when the first match fails. The fast counter and the candidate lines
// are checked against this count.
int64_t LoopCount(TPcreRegEx& re, const std::string& subject) {
    re.SetSubjectText(subject);
    int64_t n = 0;
    if (re.MatchFirst()) {
        ++n;
        while (re.MatchNext()) ++n;
    }
    return n;
}

// The reference for CountLines. The text is split as SplitLines splits it and the per-line counts
// are added up, so no counted match can span a line end. Each line is copied into a string because
// LoopCount takes one.
int64_t PlainLines(TPcreRegEx& re, const std::string& text) {
    int64_t n = 0;
    for (std::string_view line : SplitLines(text)) n += LoopCount(re, std::string(line));
    return n;
}

// Each pattern is run with three option sets on 60 random texts. Both counts must equal the plain
// loop's. The patterns mix plain literals, escapes, anchors, word boundaries, quantifiers,
// alternation, inline caselessness, lookbehind, multi-byte UTF-8 sequences and escaped line-end
// characters.
TEST(MatchCounter, AgreesWithThePlainLoopOnRandomTexts) {
    const std::vector<std::string> patterns = {"ab",
                                               "AB",
                                               "a\\.b",
                                               "abc",
                                               "\\bab\\b",
                                               "ab+c",
                                               "ab*c",
                                               "x?ab",
                                               "[ab]c",
                                               "a.c",
                                               "^ab",
                                               "ab$",
                                               "b(c|a)",
                                               "(?i)ab",
                                               "a|b",
                                               "\\x80",
                                               "\xC3\xA9t\xC3\xA9",
                                               "\xC3\xA9",
                                               "ca\\r",
                                               "ab{2}",
                                               "a{0,2}b",
                                               "\\w+ab",
                                               "(?<=a)b",
                                               "\xE2\x82\xAC\xE2\x82\xAC",
                                               "a\\nb",
                                               "\\Qab\\E",
                                               "ab\\d",
                                               "\xCE\xA9?ab",
                                               "\xCE\xA9"};
    // The alphabet holds every kind of line end and several high bytes, so the random texts reach
    // line splitting and byte case folding as well as plain ASCII.
    const char alphabet[] = {'a', 'b', 'c', 'A', 'B', '.', ' ', '\r', '\n', '\xE9', '\xC9', '\x80', 'x', '1'};
    // A fixed seed gives every run the same texts, so the text printed with a failure reproduces
    // it.
    std::mt19937 rng(12345);
    for (const std::string& p : patterns) {
        // The first element is written as unsigned so that all three elements of the braced list
        // have one type. The third option set, 0, turns off un-greedy matching as well.
        for (unsigned options : {unsigned{preUnGreedy}, preUnGreedy | preCaseLess, 0u}) {
            TPcreRegEx re;
            re.SetRegEx(p);
            re.SetOptions(options);
            // The counter is built after the pattern and its options are set, and it serves every
            // text of this pattern and option pair.
            MatchCounter counter(re);
            for (int round = 0; round < 60; ++round) {
                std::string text;
                // Lengths run from 0 to 119, so the empty text is among the cases.
                const int len = static_cast<int>(rng() % 120);
                for (int i = 0; i < len; ++i) text += alphabet[rng() % sizeof alphabet];
                ASSERT_EQ(counter.CountLines(text), PlainLines(re, text))
                    << "pattern " << p << " options " << options << " text [" << text << "]";
                // CountWhole is compared with one loop over the whole text. There, patterns such
                // as a\nb or ca\r may match across a line end, which the per-line count never
                // sees.
                ASSERT_EQ(counter.CountWhole(text), LoopCount(re, text))
                    << "pattern " << p << " options " << options << " text [" << text << "]";
            }
        }
    }
}

// The lines a match list or the viewer runs the pattern on: every line that
// matches, with its number and text as SplitLines gives them.
TEST(CandidateLines, HoldEveryMatchingLineWithItsNumber) {
    const std::vector<std::string> patterns = {"ab",  "(?i)ab",   "\\bab\\b", "a.c",   "^ab",    "ab$",
                                               "a|b", "\xC3\xA9", "ca\\r",    "a\\nb", "\\w+ab", "x"};
    const char alphabet[] = {'a', 'b', 'c', 'A', 'B', ' ', '\r', '\n', '\xE9', '\xC9', 'x'};
    std::mt19937 rng(54321);
    for (const std::string& p : patterns) {
        for (unsigned options : {unsigned{preUnGreedy}, preUnGreedy | preCaseLess}) {
            TPcreRegEx re;
            re.SetRegEx(p);
            re.SetOptions(options);
            for (int round = 0; round < 80; ++round) {
                std::string text;
                const int len = static_cast<int>(rng() % 90);
                for (int i = 0; i < len; ++i) text += alphabet[rng() % sizeof alphabet];
                const std::vector<std::string_view> lines = SplitLines(text);
                // The expected list holds the index of each line on which the plain loop finds at
                // least one match.
                std::vector<size_t> expected;
                for (size_t i = 0; i < lines.size(); ++i) {
                    if (LoopCount(re, std::string(lines[i])) > 0) expected.push_back(i);
                }
                std::vector<size_t> matched;
                // last and first check that the lines arrive with strictly rising indexes, so each
                // line comes at most once and in order.
                size_t last = 0;
                bool first = true;
                // A candidate may be a line with no match. The callback keeps only the candidates
                // the plain loop matches, so every matching line must appear, and none may be
                // missing.
                ForEachCandidateLine(re, text, [&](const CandidateLine& line) {
                    ASSERT_LT(line.index, lines.size());
                    ASSERT_TRUE(first || line.index > last);
                    first = false;
                    last = line.index;
                    EXPECT_EQ(line.text, lines[line.index]);
                    // Pointers are compared, not only contents: line.offset must locate the line
                    // inside text itself, at the same place SplitLines' view starts.
                    EXPECT_EQ(text.data() + line.offset, lines[line.index].data());
                    if (LoopCount(re, std::string(line.text)) > 0) matched.push_back(line.index);
                });
                ASSERT_EQ(matched, expected) << "pattern " << p << " options " << options << " text [" << text << "]";
            }
        }
    }
}

TEST(MatchCounter, CaseFoldingAgreesWithThePatternObject) {
    // For every byte pair: the literal scan's caseless equality is exactly
    // the pattern object's caseless match of one byte.
    const auto& partner = CodePageCasePartner();
    // Each byte from 1 to 255 appears once and in rising order, so a match's position names the
    // byte it matched.
    std::string all;
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    for (int b = 1; b < 256; ++b) {
        char hex[16];
        // This makes a pattern of exactly one byte: for b = 65 it is \x{41}.
        std::snprintf(hex, sizeof hex, "\\x{%02X}", b);
        TPcreRegEx re;
        re.SetRegEx(hex);
        re.SetOptions(preCaseLess);
        re.SetSubjectText(all);
        std::vector<int> found;
        if (re.MatchFirst()) {
            // MatchOffset minus 1 is used as the index, so the offset counts from 1. Because all
            // is in byte order, found comes out sorted.
            do found.push_back(static_cast<unsigned char>(all[static_cast<size_t>(re.MatchOffset() - 1)]));
            while (re.MatchNext());
        }
        std::vector<int> expected = {b};
        // A byte whose partner is itself has no case pair and expects only itself. If the partner
        // of 97 is 65, expected becomes {65, 97} after the sort.
        if (partner[static_cast<size_t>(b)] != b) expected.push_back(partner[static_cast<size_t>(b)]);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(found, expected) << "byte " << b;
    }
}

// pure says the whole pattern is a literal, never says it cannot match, and required is a literal
// run every match must contain. An empty run means the analysis gives up, as it does on top-level
// alternation, an inline option or a backreference.
TEST(PatternLiterals, ReadsOnlyWhatItUnderstands) {
    struct Case {
        const char* pattern;
        bool caseless;
        bool pure;
        bool never;
        std::string required;
    } cases[] = {
        {"hello", false, true, false, "hello"},
        {"a\\.b\\\\c", false, true, false, "a.b\\c"},
        {"\\bcat\\b", false, false, false, "cat"},
        {"ab+cd", false, false, false, "ab"},
        {"xa?bcd", false, false, false, "bcd"},
        {"(foo|bar)bazz", false, false, false, "bazz"},
        {"foo|bar", false, false, false, ""},
        {"(?i)foo", false, false, false, ""},
        {"[abc]+xyz", false, false, false, "xyz"},
        {"\\x80\\xE9", false, true, false, "\x80\xE9"},
        {"\xE2\x82\xAC", false, true, false, "\x80"},
        {"a\xCE\xA9", false, false, true, ""},
        {"a\xCE\xA9?b", false, false, false, "a"},
        {"a\xCE\xA9", true, false, false, ""},  // caselessly it might fold into the code page
        {"a{2}bc", false, false, false, "bc"},
        {"a{,2}", false, true, false, "a{,2}"},
        {"(a)\\1xyz", false, false, false, ""},
    };
    for (const Case& c : cases) {
        // The caseless flag matters: the same a followed by a two-byte sequence can never match
        // when case-sensitive, but is left open when caseless.
        const PatternLiterals l = AnalysePattern(c.pattern, c.caseless);
        EXPECT_EQ(l.pureLiteral, c.pure) << c.pattern;
        EXPECT_EQ(l.neverMatches, c.never) << c.pattern;
        EXPECT_EQ(l.required, c.required) << c.pattern;
    }
}

TEST(LiteralFinder, FindsEveryPlaceAndCountsWithoutOverlap) {
    // Count does not overlap: "aa" in "aaaaa" is found at 0 and 2, and the last a stays unused,
    // giving 2. Find from 3 in "xxaa" leaves one byte, so it gives npos.
    const LiteralFinder exact("aa", false);
    EXPECT_EQ(exact.Count("aaaaa"), 2);
    EXPECT_EQ(exact.Find("xxaa", 0), 2u);
    EXPECT_EQ(exact.Find("xxaa", 3), LiteralFinder::npos);
    // The needle starts with a high byte and is caseless. The text holds its case partner with
    // upper-case AB at offset 40, and then the needle's own byte at 83 (40 + 3 + 40), so both
    // count and the first lies at 40.
    const LiteralFinder caseless(
        "\x9A"
        "ab",
        true);  // š
    const std::string text = std::string(40, 'z') +
                             "\x8A"
                             "AB" +
                             std::string(40, 'z') +
                             "\x9A"
                             "aB";
    EXPECT_EQ(caseless.Count(text), 2);
    EXPECT_EQ(caseless.Find(text, 0), 40u);
}

// The scan against a byte-by-byte search: literals placed at every offset of
// a few 16-byte blocks, among decoys that hold some of the literal's bytes.
TEST(LiteralFinder, FindsWhatAByteByByteSearchFinds) {
    const auto& partner = CodePageCasePartner();
    // The reference search folds a byte to the smaller of itself and its partner, so a byte and
    // its partner compare equal caselessly.
    auto fold = [&partner](char c) {
        const auto u = static_cast<unsigned char>(c);
        return std::min(u, partner[u]);
    };
    struct Case {
        std::string needle;
        bool caseless;
        std::string placed;  // the form put into the text
        std::string filler;  // repeated around it
    } cases[] = {
        {"error", true, "ERRor", "rR erRo"},
        {"error", false, "error", "rr Err"},
        {"return", false, "return", "tur rn"},
        {"return", true, "RETurn", "uRrn tu"},
        {"\xE9t\xE9", true, "\xC9T\xE9", "\xE9\xC9t "},  // été, ÉTé
        {"a\xD7z", true, "A\xD7Z", "a\xF7z"},            // × and ÷ are no case pair
        {"x_1", true, "X_1", "x-1_X"},
        {"ab", true, "aB", "AaBb"},
        {"EXIT_FAILURE", false, "EXIT_FAILURE", "EXIT_FAIL"},
        {"jazz", true, "JAzZ", "zZ ja"},
    };
    for (const Case& c : cases) {
        const LiteralFinder finder(c.needle, c.caseless);
        // at runs from 0 to 40 and puts the literal at every offset of the 16-byte blocks, across
        // their boundaries. At 41 nothing is placed, and only the decoys remain.
        for (size_t at = 0; at <= 41; ++at) {
            std::string text;
            while (text.size() < 48) text += c.filler;
            if (at < 41) text.replace(at, c.placed.size(), c.placed);
            SCOPED_TRACE(c.needle + (c.caseless ? " caseless in " : " in ") + text);
            auto equalAt = [&](size_t s) {
                for (size_t i = 0; i < c.needle.size(); ++i) {
                    const bool same = c.caseless ? fold(text[s + i]) == fold(c.needle[i]) : text[s + i] == c.needle[i];
                    if (!same) return false;
                }
                return true;
            };
            // After a hit the search skips past the whole needle, the same no-overlap rule that
            // Count keeps.
            int64_t count = 0;
            for (size_t s = 0; s + c.needle.size() <= text.size();) {
                if (equalAt(s)) {
                    ++count;
                    s += c.needle.size();
                } else {
                    ++s;
                }
            }
            EXPECT_EQ(finder.Count(text), count);
            // Find is tried from every start, up to and including text.size(), where no room is
            // left and npos is expected.
            for (size_t from = 0; from <= text.size(); ++from) {
                size_t expected = LiteralFinder::npos;
                for (size_t s = from; s + c.needle.size() <= text.size(); ++s) {
                    if (equalAt(s)) {
                        expected = s;
                        break;
                    }
                }
                ASSERT_EQ(finder.Find(text, from), expected) << "from " << from;
            }
        }
    }
}

}  // namespace
