// The converter's output taken piece by piece: the same code-page text as
// converting it whole, up to its bound.
#include "app/search/convertertext.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text/cp1252.h"

using lorvane::app::search::ConverterText;

// Every split of the output into two pieces, also inside a sequence and
// around malformed bytes, gives what converting it whole gives.
TEST(ConverterText, PiecesConvertAsTheWholeText) {
    const std::string outputs[] = {
        "caf\xC3\xA9 cat\n", "\xE2\x82\xAC 5", "\xF0\x9F\x98\x80z", "\x80\x80\xC3\xA9",     "end \xC3",
        "a\xE2\x82",         "\xED\xA0\x80 x", "\xC3\xC3\xA9\xA9",  "\xF8\x88\x80\x80\x80", "\xE2\x82\xAC\xE2\x82\xAC",
    };
    for (const std::string& whole : outputs) {
        const std::string expected = lorvane::platform::Utf8ToAnsi(whole);
        for (size_t at = 0; at <= whole.size(); ++at) {
            SCOPED_TRACE(testing::PrintToString(whole) + " at " + std::to_string(at));
            ConverterText text;
            EXPECT_TRUE(text.Add(whole.substr(0, at)));
            EXPECT_TRUE(text.Add(whole.substr(at)));
            EXPECT_EQ(text.Take(), expected);
            EXPECT_FALSE(text.Cut());
        }
    }
}

// A text that just fills the bound is whole; one character more is cut
// there, wherever the pieces part, and nothing after it is taken.
TEST(ConverterText, KeepsAtMostTheBound) {
    struct Case {
        size_t maxChars;
        const char* kept;
        bool cut;
    };
    const std::string output = "caf\xC3\xA9 cat\n";  // 9 characters
    for (const Case c : {Case{100, "caf\xE9 cat\n", false}, Case{9, "caf\xE9 cat\n", false},
                         Case{8, "caf\xE9 cat", true}, Case{4, "caf\xE9", true}, Case{0, "", true}}) {
        for (size_t at = 0; at <= output.size(); ++at) {
            SCOPED_TRACE(std::to_string(c.maxChars) + " at " + std::to_string(at));
            ConverterText text(c.maxChars);
            const bool first = text.Add(output.substr(0, at));
            const bool second = first && text.Add(output.substr(at));
            EXPECT_EQ(second, !c.cut);
            if (c.cut) {
                EXPECT_FALSE(text.Add("more"));
            }
            EXPECT_EQ(text.Cut(), c.cut);
            EXPECT_EQ(text.Take(), c.kept);
        }
    }
}
