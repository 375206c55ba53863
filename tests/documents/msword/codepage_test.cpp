#include "documents/msword/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using lorvane::documents::CodePageOfLanguage;
using lorvane::documents::MultiByteToWide;

TEST(WordCodePage, LanguageTable) {
    struct Case {
        uint16_t language;
        int codePage;
    };
    const Case cases[] = {
        {0x0405, 1250}, {0x040E, 1250}, {0x0415, 1250}, {0x0424, 1250},  // Czech, Hungarian, Polish, Slovenian
        {0x0419, 1251}, {0x0402, 1251}, {0x0C1A, 1251}, {0x082C, 1251}, {0x0843, 1251}, {0x0409, 1252}, {0x0407, 1252},
        {0x040C, 1252}, {0x041A, 1252}, {0x081A, 1252}, {0x0408, 1253}, {0x041F, 1254}, {0x040D, 1255}, {0x0401, 1256},
        {0x0425, 1257}, {0x0427, 1257}, {0x0404, 950},  {0x0C04, 950},  {0x0804, 936},  {0x1004, 0},    {0x0411, 932},
        {0x0412, 949},  {0x0812, 1361}, {0x0C12, 0},    {0x041E, 874},  {0x0439, 0},    {0x0000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(CodePageOfLanguage(c.language), c.codePage) << std::hex << c.language;
}

TEST(WordCodePage, DecodesCodePages) {
    struct Case {
        int codePage;
        std::string bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {0, "caf\xE9 \x80", u"café €"},
        {1252, "\x93q\x94", u"\u201Cq\u201D"},
        {1251, "\xCF\xF0\xE8\xE2\xE5\xF2", u"Привет"},
        {1250, "\xB9\xE8", u"ąč"},
        {1253, "\xE1\xE2\xE3", u"αβγ"},
        {932, "\x93\xFA\x96\x7B", u"日本"},
        {936, "\xD6\xD0\xCE\xC4", u"中文"},
        {950, "\xA4\xA4\xA4\xE5", u"中文"},
        {949, "\xC7\xD1\xB1\xDB", u"한글"},
        {874, "\xA1", u"ก"},
        // Zero bytes are characters 0; the text mapping removes them later.
        {1251, std::string("\xC0\0\0", 3), std::u16string(u"А\0\0", 3)},
        // A bad sequence becomes '?' and the rest is still read; a cut-off
        // one at the end becomes '?'.
        {932,
         "a\x81\x20"
         "b\x82",
         u"a? b?"},
        // A code page iconv does not know is read as Windows-1252.
        {4242, "\xE9", u"é"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MultiByteToWide(c.codePage, c.bytes), c.text) << c.codePage;
    }
}

}  // namespace
