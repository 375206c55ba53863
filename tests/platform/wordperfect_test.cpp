/*
 * Checks that BlankWordPerfectCodes returns true and rewrites the buffer only when it starts with
 * the exact byte FF followed by "WPC". Each case compares both the returned flag and the bytes
 * left behind.
 */
#include <gtest/gtest.h>

#include "platform/text/wordperfect.h"

using lorvane::platform::BlankWordPerfectCodes;

TEST(WordPerfect, OnlyAFileWithTheSignatureHasItsCodesBlanked) {
    struct Case {
        const char* what;
        std::string bytes;
        bool wordPerfect;
        std::string after;
    };
    const Case cases[] = {
        {"codes anywhere, the signature's own FF kept",
         std::string("\xFFWPC\x80"
                     "a\xCF\0\xD0\x04\xCF",
                     11),
         true, std::string("\xFFWPC a \0\xD0\x04 ", 11)},
        {"the signature alone", "\xFFWPC", true, "\xFFWPC"},
        {"signature not at the start", "a\xFFWPC\x80", false, "a\xFFWPC\x80"},
        {"shorter than the signature", "\xFFWP", false, "\xFFWP"},
        {"lower-case letters", "\xFFwpc\x80", false, "\xFFwpc\x80"},
        {"empty", "", false, ""},
    };
    // In the first case the bytes 0x80 and 0xCF turn into spaces, while 0xD0, 0x04, the zero byte
    // and the signature's FF are kept.
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        EXPECT_EQ(BlankWordPerfectCodes(bytes), c.wordPerfect) << c.what;
        EXPECT_EQ(bytes, c.after) << c.what;
    }
}
