/*
 * Checks the edges of the line list. Get outside the list returns an empty string, and Insert
 * takes 0 up to Count but otherwise throws EDocumentError and leaves the list as it was. GetText
 * ends each entry with CR LF, and GetAnsiText does the same in Windows-1252, turning U+20AC into
 * 0x80 and U+0416, which it lacks, into '?'.
 */
#include <gtest/gtest.h>

#include "documents/base/documenterror.h"
#include "documents/base/widestrings.h"

using lorvane::documents::TWideStrings;

TEST(WideStrings, GetOutsideTheListIsEmpty) {
    TWideStrings list;
    list.Add(u"a");
    EXPECT_EQ(list.Get(-1), u"");
    EXPECT_EQ(list.Get(1), u"");
    EXPECT_EQ(list.Get(0), u"a");
}

TEST(WideStrings, InsertAtCountAppendsAndBeyondThrowsWithoutChange) {
    TWideStrings list;
    list.Add(u"b");
    list.Insert(0, u"a");
    list.Insert(2, u"c");
    EXPECT_EQ(list.GetText(), u"a\r\nb\r\nc\r\n");
    try {
        list.Insert(4, u"x");
        FAIL() << "no exception";
    } catch (const lorvane::documents::EDocumentError& e) {
        EXPECT_STREQ(e.what(), "WideStrings index out of bounds");
    }
    EXPECT_THROW(list.Insert(-1, u"x"), lorvane::documents::EDocumentError);
    EXPECT_EQ(list.Count(), 3);
}

TEST(WideStrings, TextOfEmptyListAndOfOneEmptyEntry) {
    TWideStrings list;
    EXPECT_EQ(list.GetText(), u"");
    EXPECT_EQ(list.GetAnsiText(), "");
    list.Add(u"");
    EXPECT_EQ(list.GetText(), u"\r\n");
    EXPECT_EQ(list.GetAnsiText(), "\r\n");
}

TEST(WideStrings, AnsiTextReplacesWhatTheCodePageLacks) {
    TWideStrings list;
    list.Add(u"Caf\u00e9 \u20ac \u0416");
    EXPECT_EQ(list.GetAnsiText(), "Caf\xE9 \x80 ?\r\n");
    EXPECT_EQ(list.GetText(), u"Caf\u00e9 \u20ac \u0416\r\n");
}
