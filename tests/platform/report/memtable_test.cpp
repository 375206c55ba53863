/*
 * Exercises TMemTable, an in-memory table whose rows are filled by Open, then Append, SetField or
 * SetRichField, then Post. The tests check three things: each stored value is cut to its field's
 * size in UTF-16 units without splitting a surrogate pair; the rich runs are trimmed along with
 * the text; and calls made out of that order throw.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/report/memtable.h"

namespace {

using lorvane::platform::report::TFieldKind;
using lorvane::platform::report::TMemTable;
using lorvane::platform::report::TRichRun;

// The sizes the cases depend on: FileType holds 1 unit, MatchText 10 and FileName 300; only
// MatchText keeps runs.
TMemTable Matches() {
    return TMemTable("tblMatches", {{"FileName", 300, TFieldKind::String},
                                    {"MatchText", 10, TFieldKind::RichText},
                                    {"FileType", 1, TFieldKind::String}});
}

TEST(MemTableTest, ValuesAreCutToTheirFieldSize) {
    TMemTable t = Matches();
    t.Open();
    struct Case {
        const char* field;
        QString value;
        QString stored;
    };
    // "TB" in the one-unit FileType keeps only "T", and 400 'x' in FileName keep 300. A null
    // QString stays null rather than becoming a cut or padded value.
    const Case cases[] = {
        {"FileType", QStringLiteral("T"), QStringLiteral("T")},
        {"FileType", QStringLiteral("TB"), QStringLiteral("T")},
        {"FileType", QString(), QString()},
        {"FileName", QString(400, QLatin1Char('x')), QString(300, QLatin1Char('x'))},
        // Ten characters, the last a whole surrogate pair: kept; one more unit, cut before the pair.
        {"MatchText", QStringLiteral("12345678") + QString::fromUtf8("\xF0\x9F\x98\x80"),
         QStringLiteral("12345678") + QString::fromUtf8("\xF0\x9F\x98\x80")},
        {"MatchText", QStringLiteral("123456789") + QString::fromUtf8("\xF0\x9F\x98\x80"), QStringLiteral("123456789")},
    };
    for (const Case& c : cases) {
        t.Append();
        t.SetField(c.field, c.value);
        t.Post();
        // Each case posts one new record, so the value is read back from the last index,
        // RecordCount() - 1.
        EXPECT_EQ(t.Text(t.RecordCount() - 1, c.field), c.stored) << c.field;
    }
}

TEST(MemTableTest, RunsPastTheCutAreShortenedOrDropped) {
    TMemTable t = Matches();
    t.Open();
    // "abc cat dog cat" is 15 units and MatchText keeps 10, "abc cat do". The run at 4 of length 3
    // ends inside and stays; the run at 8 of length 3 would reach 11, so it shrinks to 2 and keeps
    // its highlight flag; the run at 12 starts past the cut and is dropped.
    t.Append();
    t.SetRichField("MatchText", QStringLiteral("abc cat dog cat"),
                   {TRichRun{4, 3, true, false}, TRichRun{8, 3, true, true}, TRichRun{12, 3, true, false}});
    // A plain field keeps no runs.
    t.SetRichField("FileName", QStringLiteral("f"), {TRichRun{0, 1, true, false}});
    t.Post();
    const lorvane::platform::report::TFieldValue& v = t.Value(0, "MatchText");
    EXPECT_EQ(v.text, QStringLiteral("abc cat do"));
    ASSERT_EQ(v.runs.size(), 2u);
    EXPECT_EQ(v.runs[0].offset, 4);
    EXPECT_EQ(v.runs[0].length, 3);
    EXPECT_EQ(v.runs[1].offset, 8);
    EXPECT_EQ(v.runs[1].length, 2);
    EXPECT_TRUE(v.runs[1].highlight);
    EXPECT_TRUE(t.Value(0, "FileName").runs.empty());
}

// Before Open, Append throws logic_error. After Open, SetField or Post without a pending Append
// also throw logic_error, while an unknown field name throws out_of_range.
TEST(MemTableTest, OpenCloseEmptyAndMisuse) {
    TMemTable t = Matches();
    EXPECT_THROW(t.Append(), std::logic_error);
    t.Open();
    EXPECT_THROW(t.SetField("FileType", QStringLiteral("T")), std::logic_error);  // no Append
    EXPECT_THROW(t.Post(), std::logic_error);
    t.Append();
    EXPECT_THROW(t.SetField("Nope", QStringLiteral("x")), std::out_of_range);
    t.Post();
    t.Append();
    // Cancel discards the pending record, so only the one posted before it counts.
    t.Cancel();
    EXPECT_EQ(t.RecordCount(), 1u);
    // Closing keeps the records until the table is emptied.
    t.Close();
    EXPECT_FALSE(t.Active());
    EXPECT_EQ(t.RecordCount(), 1u);
    t.Empty();
    EXPECT_EQ(t.RecordCount(), 0u);
    // After Empty no record 0 exists, so reading it throws out_of_range rather than returning a
    // blank value.
    EXPECT_THROW((void)t.Value(0, "FileType"), std::out_of_range);
}

}  // namespace
