/*
 * Tests shared spreadsheet helpers: the tagged wide-string list with its bounds errors and block
 * storage, and wide-text replacement. It also covers summary information filled from XML and OLE
 * properties, and FILETIME conversion. The last tests check the built-in Excel formats and the XF
 * list that decides whether an index is a date or percent format. The Excel subclass only makes
 * the protected AddBuiltInFormats callable.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "spreadsheets/common/summaryinfo.h"
#include "spreadsheets/common/taggedstrings.h"
#include "spreadsheets/common/widereplace.h"
#include "spreadsheets/excelbase/customexcel.h"
#include "spreadsheets/model/serialdate.h"
#include "spreadsheets/model/sheeterror.h"

using namespace lorvane::spreadsheets;

namespace {

// Does not check whether the encoders accept the parts; every date passed here is a valid one.
double Serial(int y, int m, int d, int h, int mi, int s) {
    double date = 0, time = 0;
    EncodeDateSerial(y, m, d, date);
    EncodeTimeFraction(h, mi, s, 0, time);
    return date + time;
}

// Passes only if f throws ESpreadSheetError with the list's bounds message. Returning normally
// fails, and any other exception escapes and fails the test.
void ExpectOutOfBounds(const std::function<void()>& f) {
    try {
        f();
        ADD_FAILURE() << "no error";
    } catch (const ESpreadSheetError& e) {
        EXPECT_STREQ(e.what(), "WideStrings index out of bounds");
    }
}

}  // namespace

TEST(TaggedStrings, EditsKeepTagsAndBadIndexesRaise) {
    TWideStrings list;
    list.AddWithTag(u"a", 1);
    list.AddWithTag(u"b", 2);
    list.AddWithTag(u"c", 3);
    // Deleting index 1 shifts "c" and its tag down to index 1.
    list.Delete(1);
    ASSERT_EQ(list.Count(), 2);
    EXPECT_EQ(list.Get(1), u"c");
    EXPECT_EQ(list.GetTag(1), 3);
    // Put at index Count, here 2, appends instead of raising, and a plain Put gives the new entry
    // tag 0.
    list.Put(2, u"d");
    EXPECT_EQ(list.Get(2), u"d");
    EXPECT_EQ(list.GetTag(2), 0);
    list.PutWithTag(0, u"A", 9);
    EXPECT_EQ(list.Get(0), u"A");
    EXPECT_EQ(list.GetTag(0), 9);
    // Reads out of range do not raise: Get gives an empty text and GetTag gives 0. Put, SetTag and
    // Delete below 0 or past the end do throw.
    EXPECT_EQ(list.Get(-1), u"");
    EXPECT_EQ(list.GetTag(7), 0);
    ExpectOutOfBounds([&] { list.Put(5, u"e"); });
    ExpectOutOfBounds([&] { list.Put(-1, u"e"); });
    ExpectOutOfBounds([&] { list.SetTag(3, 1); });
    ExpectOutOfBounds([&] { list.Delete(3); });
    // The failed edits leave the list as it was after the append, with three entries.
    EXPECT_EQ(list.Count(), 3);
}

// The texts share blocks: many short ones, one longer than a block and
// empty ones, edited and copied, read back as they were stored.
TEST(TaggedStrings, ManyTextsReadBackAfterEdits) {
    TWideStrings list;
    std::vector<std::u16string> expected;
    for (int i = 0; i < 20000; ++i) {
        std::u16string text = i % 7 == 0 ? u"" : u"text " + std::u16string(static_cast<size_t>(i % 13), u'x');
        if (i == 5000) text = std::u16string(40000, u'L');
        if (i == 5001) text = std::u16string(4096, u'M');
        text += i % 7 == 0 ? u"" : std::u16string(1, static_cast<char16_t>(u'A' + i % 26));
        list.AddWithTag(text, i);
        expected.push_back(text);
    }
    list.PutWithTag(3, u"put over", -3);
    expected[3] = u"put over";
    list.Delete(0);
    expected.erase(expected.begin());
    // The copy is checked against both the expected texts and the original's views, so every
    // block, including the 40000-character one, must be carried over.
    const TWideStrings copy = list;
    ASSERT_EQ(copy.Count(), static_cast<int>(expected.size()));
    for (int i = 0; i < copy.Count(); ++i) {
        ASSERT_EQ(copy.Get(i), expected[static_cast<size_t>(i)]) << i;
        ASSERT_EQ(copy.View(i), list.View(i)) << i;
        // Index 0 is a multiple of 7 and so empty. After Delete(0) each tag is its new index plus
        // 1, except the entry put over at old index 3, which is now index 2.
        ASSERT_EQ(copy.GetTag(i), i == 2 ? -3 : i + 1) << i;
    }
    // After Clear the list is usable again: an out-of-range View gives an empty text, and Add
    // starts again at index 0.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.View(0), u"");
    list.Add(u"again");
    EXPECT_EQ(list.Get(0), u"again");
}

TEST(WideReplace, FirstAllAndCaselessOnWideText) {
    struct Case {
        std::u16string s, from, to;
        bool ignoreCase, all;
        std::u16string expected;
    };
    // Without "all" only the first match is replaced, and matches do not overlap, so "aaa" with
    // "aa" to "a" gives "aa". An empty search text changes nothing.
    const Case cases[] = {
        {u"1.5.7", u".", u",", false, false, u"1,5.7"},
        {u"1.5.7", u".", u",", false, true, u"1,5,7"},
        {u"a\nb\n", u"\n", u"\r\n", true, true, u"a\r\nb\r\n"},
        {u"aXbxc", u"x", u"-", true, true, u"a-b-c"},
        {u"aXbxc", u"x", u"-", false, true, u"aXb-c"},
        // Caseless matching keeps characters outside the code page intact.
        {u"\u4e00Ab\u4e01ab", u"AB", u"+", true, true, u"\u4e00+\u4e01+"},
        {u"\u00e9", u"\u00c9", u"e", true, true, u"\u00e9"},
        {u"aaa", u"aa", u"a", false, true, u"aa"},
        {u"abc", u"", u"x", false, true, u"abc"},
        {u"", u"a", u"x", false, true, u""},
    };
    for (const Case& c : cases) EXPECT_EQ(WideStringReplace(c.s, c.from, c.to, c.ignoreCase, c.all), c.expected);
}

TEST(SummaryInformation, XmlPropertiesByExactName) {
    TLVISummaryInformation info;
    // The W3C date-time text becomes a serial date plus time, and an empty text clears the field
    // to 0.
    info.SetXmlProperty("dcterms:created", "2010-03-04T05:06:07Z");
    EXPECT_DOUBLE_EQ(info.Created, Serial(2010, 3, 4, 5, 6, 7));
    info.SetXmlProperty("dcterms:created", "");
    EXPECT_EQ(info.Created, 0);
    // Names match exactly, case included, so "DC:TITLE" changes nothing.
    info.SetXmlProperty("DC:TITLE", "ignored");
    info.SetXmlProperty("dc:title", "Budget");
    EXPECT_EQ(info.Title, "Budget");
    // Counts that do not parse, or that do not fit an int such as 99999999999, store 0.
    info.SetXmlProperty("TotalTime", "abc");
    EXPECT_EQ(info.EditTime, 0);
    info.SetXmlProperty("Pages", "12");
    EXPECT_EQ(info.PageCount, 12);
    info.SetXmlProperty("Words", "99999999999");
    EXPECT_EQ(info.WordCount, 0);
    // Dates that cannot exist give 0 rather than failing.
    for (const char* bad : {"0000-01-01T00:00:00", "2010-02-30T00:00:00", "2010-01-01T24:00:00"}) {
        info.SetXmlProperty("dcterms:modified", bad);
        EXPECT_EQ(info.LastSaved, 0) << bad;
    }
    // A month of 13 gives no date, yet the time part is kept, so 10:00 reads as 10/24 of a day.
    info.SetXmlProperty("dcterms:modified", "2010-13-01T10:00:00");
    EXPECT_DOUBLE_EQ(info.LastSaved, 10.0 / 24);
}

TEST(SummaryInformation, OlePropertiesBySet) {
    TLVISummaryInformation info;
    // The third argument selects the property set. Id 12 in the other set leaves Created alone,
    // while id 2 fills Title in one set and Category in the other.
    info.SetOleProperty(12, Variant::DateTime(40179.5), false);
    EXPECT_EQ(info.Created, 40179.5);
    info.SetOleProperty(12, Variant::DateTime(1), true);
    EXPECT_EQ(info.Created, 40179.5);
    info.SetOleProperty(2, Variant::Ansi("Title"), false);
    info.SetOleProperty(2, Variant::Ansi("Cat"), true);
    info.SetOleProperty(17, Variant::Integer(5), true);
    // A double count is rounded to the nearest integer, so 2.6 gives 3 pages.
    info.SetOleProperty(14, Variant::Double(2.6), false);
    EXPECT_EQ(info.Title, "Title");
    EXPECT_EQ(info.Category, "Cat");
    EXPECT_EQ(info.CharCount2, 5);
    EXPECT_EQ(info.PageCount, 3);
    // Clear resets text fields to empty and counts to 0.
    info.Clear();
    EXPECT_EQ(info.Title, "");
    EXPECT_EQ(info.PageCount, 0);
}

TEST(SummaryInformation, FileTimeToLocalDosTime) {
    // Both 0 and the largest FILETIME count as no time and give 0.
    EXPECT_EQ(FileTimeToDateTimeValue(0), 0);
    EXPECT_EQ(FileTimeToDateTimeValue(UINT64_MAX), 0);
    // 2010-01-01 12:00:01 UTC: whatever the time zone, the same day (or the
    // next or previous) with an even number of seconds.
    const uint64_t ft = 116444736000000000ull + 1262347201ull * 10000000ull;
    const double v = FileTimeToDateTimeValue(ft);
    EXPECT_NEAR(v, Serial(2010, 1, 1, 12, 0, 0), 1.0);
    lorvane::platform::DateTime dt;
    ASSERT_TRUE(DecodeSerial(v, dt));
    // DOS time has a two-second resolution, so the odd second 01 cannot survive the conversion.
    EXPECT_EQ(dt.second % 2, 0);
}

namespace {

class Excel : public TCustomMSExcel {
public:
    using TCustomMSExcel::AddBuiltInFormats;
};

}  // namespace

TEST(CustomExcel, BuiltInFormatsAndDateTest) {
    Excel excel;
    excel.AddBuiltInFormats();
    // The built-in format indexes run 0 to 49, and index 23 holds no format text.
    ASSERT_EQ(excel.FormatStrings.size(), 50u);
    EXPECT_EQ(excel.FormatStrings[23], "");
    EXPECT_EQ(excel.FormatStrings[43], "_(* #,##0.00_);_(* (#,##0.00);_(* \"-\"??_);_(@_)");
    // Past the XF list an index is taken as a format index.
    for (int i = 0; i <= 49; ++i) {
        const bool date = (i >= 14 && i <= 22) || (i >= 45 && i <= 47);
        EXPECT_EQ(excel.IsDateFormat(i), date) << i;
        EXPECT_EQ(excel.IsPercentFormat(i), i == 9 || i == 10) << i;
    }
    // Indexes below 0 or beyond the format list are never dates.
    EXPECT_FALSE(excel.IsDateFormat(-1));
    EXPECT_FALSE(excel.IsDateFormat(5000));
    // XFs: one with General is never a date; a custom "0.00 mm" is.
    excel.AddFormat(false, "", -1, 0, 0);
    excel.AddFormat(false, "", -1, 0, 14);
    excel.AddFormat(true, "0.00 \"mm\"", -1, -1, 164);
    excel.AddFormat(false, "", -1, 0, 164);
    excel.AddFormat(false, "", -1, 0, 70000);
    excel.AddFormat(true, "ignored", -1, -1, 70000);
    excel.AddFormat(true, "ignored", -1, -1, -5);
    ASSERT_EQ(excel.XFList.size(), 4u);
    // Now that XFs exist, the argument is an XF index, so 1 refers to the XF with format 14.
    EXPECT_FALSE(excel.IsDateFormat(0));
    EXPECT_TRUE(excel.IsDateFormat(1));
    EXPECT_TRUE(excel.IsDateFormat(2));
    EXPECT_FALSE(excel.IsDateFormat(3));
    EXPECT_EQ(excel.FormatStrings.size(), 165u);
}

TEST(CustomExcel, XfWithFormatTextIsReusedAndRegistersItsFormat) {
    Excel excel;
    // The arguments after the format text are alignment and font, as the checks below show. The
    // repeated text reuses the first XF, which takes the later call's alignment 2 and font 3
    // instead of a second XF being added.
    excel.AddFormat(false, "YYYY-MM", 9, 1, 0);
    excel.AddFormat(false, "YYYY-MM", 2, 3, 0);
    ASSERT_EQ(excel.XFList.size(), 1u);
    const TXLSFormat* xf = excel.GetXF(0);
    ASSERT_NE(xf, nullptr);
    EXPECT_TRUE(xf->IsDate);
    EXPECT_EQ(xf->FontIndex, 3);
    EXPECT_EQ(xf->Alignment, 2);
    EXPECT_EQ(excel.FormatStrings.at(static_cast<size_t>(xf->FormatIndex)), "YYYY-MM");
    EXPECT_EQ(excel.GetXF(1), nullptr);
    // Palette index 6 is red, and index 99, outside the palette, gives black.
    EXPECT_EQ(TCustomMSExcel::ColorFromIndex(6), RgbColor(255, 0, 0));
    EXPECT_EQ(TCustomMSExcel::ColorFromIndex(99), RgbColor(0, 0, 0));
}
