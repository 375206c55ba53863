#include <gtest/gtest.h>

#include "platform/text/cp1252.h"

using namespace lorvane::platform;

TEST(Cp1252, EveryByteRoundTrips) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(WideToAnsi(AnsiToWide(all)), all);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

TEST(Cp1252, MappingTable) {
    struct Case {
        unsigned char byte;
        char16_t wide;
    };
    const Case cases[] = {{0x41, u'A'},      {0x80, u'\u20AC'}, {0x8A, u'\u0160'}, {0x8C, u'\u0152'}, {0x9F, u'\u0178'},
                          {0x81, u'\u0081'}, {0x9D, u'\u009D'}, {0xE9, u'\u00E9'}, {0xFF, u'\u00FF'}, {0x00, u'\0'}};
    for (const Case& c : cases) {
        EXPECT_EQ(AnsiToWideChar(c.byte), c.wide) << int(c.byte);
        EXPECT_EQ(WideToAnsiChar(c.wide), c.byte) << int(c.byte);
    }
}

TEST(Cp1252, UnmappableBecomesQuestionMark) {
    EXPECT_EQ(WideToAnsi(u"a\u4E2Db"), "a?b");
    // A surrogate pair is one character.
    EXPECT_EQ(WideToAnsi(u"x\U0001F600y"), "x?y");
    // A wide character whose low byte is a valid ANSI byte is still unmappable.
    EXPECT_EQ(WideToAnsi(u"\u0141"), "?");
}

// What a text would lose: each such character once, a pair as one.
TEST(Cp1252, CharsWithoutAnsiAreListedOnce) {
    const std::pair<std::u16string, std::u16string> cases[] = {
        {u"", u""},
        {u"caf\u00E9 \u20AC \u0081", u""},
        {u"a\u4E2Db\u0141\u4E2D", u"\u4E2D\u0141"},
        {u"x\U0001F600y\U0001F600\U0001F601", u"\U0001F600\U0001F601"},
        {std::u16string(u"\xD800x", 2), std::u16string(u"\xD800", 1)},
    };
    for (const auto& [text, lost] : cases) {
        EXPECT_EQ(lorvane::platform::CharsWithoutAnsi(text), lost) << lorvane::platform::WideToUtf8(text);
    }
}

TEST(Utf8, DecodesAllLengthsAndKeepsMalformedBytes) {
    EXPECT_EQ(Utf8ToWide("Caf\xC3\xA9"), u"Caf\u00E9");
    EXPECT_EQ(Utf8ToWide("\xE2\x82\xAC"), u"\u20AC");
    EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), u"\U0001F600");
    // A lone continuation byte and a truncated sequence become Windows-1252.
    EXPECT_EQ(Utf8ToWide("a\x80z"), u"a\u20ACz");
    EXPECT_EQ(Utf8ToWide("\xC3"), u"\u00C3");
    // Overlong forms and encoded surrogates are malformed.
    EXPECT_EQ(Utf8ToWide("\xC0\xAF"), u"\u00C0\u00AF");
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));
    EXPECT_TRUE(IsValidUtf8("plain \xC3\xA9"));
    EXPECT_EQ(WideToUtf8(u"\U0001F600"), "\xF0\x9F\x98\x80");
    EXPECT_EQ(WideToUtf8(std::u16string(1, char16_t(0xD800))), "\xEF\xBF\xBD");
}
