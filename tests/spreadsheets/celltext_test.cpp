/*
 * Tests three conversions: general-format float text with 15 significant digits, serial-date
 * decoding and encoding around the 1899-12-30 epoch within years 1 to 9999, and CellText for each
 * Variant type. The CellText test runs under a chosen locale. The fixture saves the locale in
 * SetUp and restores it in TearDown, so SetLocale's change does not outlive that test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/locale/locale.h"
#include "spreadsheets/model/celltext.h"
#include "spreadsheets/model/floattext.h"
#include "spreadsheets/model/serialdate.h"

using namespace lorvane::spreadsheets;

namespace {

class CellTextTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = lorvane::platform::Locale(); }
    void TearDown() override { lorvane::platform::SetLocale(saved_); }
    lorvane::platform::LocaleInfo saved_;
};

// Turns calendar parts into a serial. Any date or time the encoders reject counts as a test
// failure; CombineDateTime joins the day number and the time fraction.
double Serial(int y, int m, int d, int h = 0, int mi = 0, int s = 0) {
    double date = 0, time = 0;
    EXPECT_TRUE(EncodeDateSerial(y, m, d, date));
    EXPECT_TRUE(EncodeTimeFraction(h, mi, s, 0, time));
    return CombineDateTime(date, time);
}

}  // namespace

TEST(FloatText, GeneralFormatWithFifteenDigits) {
    struct Case {
        double value;
        const char* expected;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Fifteen significant digits are kept, so 2/3 rounds its last digit up. 999999999999999.9
    // rounds to 1E15 and switches to exponent form. 1e-5 still prints in full, while 1.5e-7 does
    // not.
    const Case cases[] = {
        {0.1, "0.1"},
        {1.0 / 3, "0.333333333333333"},
        {2.0 / 3, "0.666666666666667"},
        {1e20, "1E20"},
        {1.5e-7, "1.5E-7"},
        {1e-5, "0.00001"},
        {1.25e-6, "1.25E-6"},
        {123456789012345.0, "123456789012345"},
        {999999999999999.9, "1E15"},
        {1e15, "1E15"},
        {-2.5, "-2.5"},
        {100, "100"},
        {0.0, "0"},
        {-0.0, "0"},
        {12345.678, "12345.678"},
        {std::numeric_limits<double>::quiet_NaN(), "NAN"},
        {inf, "INF"},
        {-inf, "-INF"},
        {1.7976931348623157e308, "1.79769313486232E308"},
        {5e-324, "4.94065645841247E-324"},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatToStrGeneral(c.value, '.'), c.expected) << c.expected;
    // The second argument is the decimal separator, and it is also used inside the mantissa of
    // exponent form.
    EXPECT_EQ(FloatToStrGeneral(2.5e-7, ','), "2,5E-7");
    EXPECT_EQ(FloatToStrGeneral(1234.5, ','), "1234,5");
}

TEST(SerialDate, DecodesBothSidesOfTheEpochAndRejectsTheOutside) {
    lorvane::platform::DateTime dt;
    // Serial 0 is 30 December 1899, so 40179 days later is 1 January 2010.
    ASSERT_TRUE(DecodeSerial(40179, dt));  // the serial of 1 January 2010
    EXPECT_EQ(dt.year * 10000 + dt.month * 100 + dt.day, 20100101);
    // A negative serial takes its day from the whole part and its time from the fraction's
    // absolute value. So -1.25 is 29 December 1899 at 06:00, not a day earlier at 18:00.
    ASSERT_TRUE(DecodeSerial(-1.25, dt));
    EXPECT_EQ(dt.year * 10000 + dt.month * 100 + dt.day, 18991229);
    EXPECT_EQ(dt.hour, 6);
    ASSERT_TRUE(DecodeSerial(Serial(1, 1, 1), dt));
    EXPECT_EQ(dt.year, 1);
    ASSERT_TRUE(DecodeSerial(Serial(9999, 12, 31, 23, 59, 59), dt));
    EXPECT_EQ(dt.second, 59);
    // 0.99999999999 rounds to the next midnight.
    ASSERT_TRUE(DecodeSerial(0.99999999999, dt));
    // The rounding carries into the date: serial 0.99999999999 becomes 31 December, the day after
    // serial 0.
    EXPECT_EQ(dt.day, 31);
    EXPECT_EQ(dt.hour, 0);
    // A day before year 1 or after 9999, huge magnitudes either way and NaN are all rejected.
    for (const double bad :
         {Serial(1, 1, 1) - 1, Serial(9999, 12, 31) + 1, 1e300, -1e300, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(DecodeSerial(bad, dt)) << bad;
    double out = 0;
    // 2023 is not a leap year, and year 0 lies before the first accepted year.
    EXPECT_FALSE(EncodeDateSerial(2023, 2, 29, out));
    EXPECT_FALSE(EncodeDateSerial(0, 1, 1, out));
}

TEST_F(CellTextTest, EachValueTypeGivesItsText) {
    lorvane::platform::LocaleInfo info;
    // A comma decimal separator and a dot date separator make every locale-dependent part visible
    // in the expected texts.
    info.decimalSeparator = ',';
    info.dateSeparator = '.';
    info.shortDateFormat = "dd/MM/yyyy";
    info.longTimeFormat = "HH:mm:ss";
    lorvane::platform::SetLocale(info);
    struct Case {
        Variant value;
        const char* expected;
    };
    // A DateTime with no time part prints only the date. A millisecond past midnight still prints
    // 00:00:00, but a tenth of one does not. Serials outside the decodable range fall back to
    // number text with the locale's decimal separator.
    const Case cases[] = {
        {Variant(), ""},
        {Variant::Empty(), ""},
        {Variant::Boolean(true), "True"},
        {Variant::Boolean(false), "False"},
        {Variant::Integer(-1234567890123), "-1234567890123"},
        {Variant::Double(0.5), "0,5"},
        {Variant::Double(1e20), "1E20"},
        {Variant::DateTime(Serial(2010, 1, 1)), "01.01.2010"},
        {Variant::DateTime(Serial(2010, 1, 1, 13, 5, 9)), "01.01.2010 13:05:09"},
        {Variant::DateTime(Serial(2010, 1, 1) + 0.001 / 86400), "01.01.2010 00:00:00"},
        {Variant::DateTime(Serial(2010, 1, 1) + 0.0001 / 86400), "01.01.2010"},
        {Variant::DateTime(0.25), "30.12.1899 06:00:00"},
        {Variant::DateTime(1e9), "1000000000"},
        {Variant::DateTime(-1e7 - 0.5), "-10000000,5"},
        {Variant::Wide(u"caf\u00e9 \u20ac \u4e00"), "caf\xe9 \x80 ?"},
        {Variant::Ansi("a\x81z"), "a\x81z"},
    };
    // Wide text turns into single-byte code-page text: é stays one byte, € becomes 0x80 and a
    // character without a code-page byte becomes '?'. Ansi bytes pass through unchanged.
    for (const Case& c : cases) EXPECT_EQ(CellText(c.value), c.expected) << c.expected;
}
