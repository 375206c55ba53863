/*
 * Checks a date reader and the property decoder. XmlDateToDateTime reads a fixed-position XML
 * date-time into a day count with the time as a fraction, giving 0.0 for any input it rejects.
 * SetProperty decodes raw little-endian bytes by property id, plus a flag under which the same id
 * names another field: id 2 gives Title or Category. Le32 and Le64 build those bytes.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "documents/base/datetimevalue.h"
#include "documents/base/summaryinfo.h"

using lorvane::documents::TLVWordSummaryInformation;
using lorvane::documents::XmlDateToDateTime;

namespace {

std::string Le32(uint32_t v) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

std::string Le64(uint64_t v) {
    std::string s(8, '\0');
    for (int i = 0; i < 8; ++i) s[static_cast<size_t>(i)] = static_cast<char>(v >> (8 * i));
    return s;
}

// Local time is part of the conversion; pin it for the test.
class UtcZone {
public:
    // tzset makes the C library read TZ again, here and again after the restore.
    UtcZone() {
        if (const char* tz = std::getenv("TZ")) saved_ = tz, had_ = true;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    ~UtcZone() {
        if (had_) ::setenv("TZ", saved_.c_str(), 1);
        else ::unsetenv("TZ");
        ::tzset();
    }
    // Copies are deleted so only one object restores the saved zone.
    UtcZone(const UtcZone&) = delete;
    UtcZone& operator=(const UtcZone&) = delete;

private:
    std::string saved_;
    bool had_ = false;
};

}  // namespace

TEST(XmlDate, ReadsByPositionAndIgnoresTheZone) {
    // 2012-03-04 is day 40972; 05:06:07 is 18367 s.
    EXPECT_DOUBLE_EQ(XmlDateToDateTime("2012-03-04T05:06:07Z"), 40972.0 + 18367.0 / 86400.0);
    // The origin of the day count gives 0.0, the same value the rejected inputs below give.
    EXPECT_DOUBLE_EQ(XmlDateToDateTime("1899-12-30T00:00:00"), 0.0);
    const char* bad[] = {
        "", "2012-03-04", "2012-13-04T05:06:07Z", "2011-02-29T00:00:00", "2012-03-04T24:00:00", "20x2-03-04T05:06:07"};
    for (const char* s : bad) EXPECT_EQ(XmlDateToDateTime(s), 0.0) << s;
}

TEST(SummaryInformation, SetPropertyByTypeAndSet) {
    UtcZone utc;
    TLVWordSummaryInformation info;
    // The ten-byte value keeps the bytes after the zero, and the expected "Title" shows the text
    // is cut at that zero.
    info.SetProperty(2, std::string("Title\0junk", 10), false);
    info.SetProperty(14, Le32(12), false);
    info.SetProperty(15, "ab", false);  // too short: ignored
    info.SetProperty(2, "Category", true);
    // 0xFFFFFFFF lands in a signed field as -1.
    info.SetProperty(17, Le32(0xFFFFFFFFu), true);
    info.SetProperty(99, "x", false);
    // 2012-03-04 05:06:07 UTC as a FILETIME; the DOS form keeps even seconds.
    const uint64_t ft = (1330837567ULL + 11644473600ULL) * 10000000ULL;
    info.SetProperty(12, Le64(ft), false);
    // A 90-minute edit time is a point in 1601: its minute field is 30.
    info.SetProperty(10, Le64(90ULL * 60 * 10000000ULL), false);
    // Before 1980 there is no DOS date.
    info.SetProperty(13, Le64(90ULL * 60 * 10000000ULL), false);

    EXPECT_EQ(info.Title, "Title");
    EXPECT_EQ(info.PageCount, 12);
    EXPECT_EQ(info.WordCount, 0);
    EXPECT_EQ(info.Category, "Category");
    EXPECT_EQ(info.CharCount2, -1);
    EXPECT_DOUBLE_EQ(info.Created, 40972.0 + 18366.0 / 86400.0);
    EXPECT_EQ(info.EditTime, 30);
    EXPECT_EQ(info.LastSaved, 0.0);

    TLVWordSummaryInformation copy;
    copy.Assign(info);
    EXPECT_EQ(copy.Title, "Title");
    copy.Clear();
    EXPECT_EQ(copy.Title, "");
    EXPECT_EQ(copy.PageCount, 0);
}
