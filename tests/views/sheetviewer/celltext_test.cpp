/*
 * Checks the two text helpers of the sheet viewer. ViewerCellText turns a cell value into the text
 * the grid shows, and IsNumericText decides whether shown text counts as a number, which sets its
 * alignment. Each test first resets the platform locale to its defaults, then repeats a few cases
 * under a comma decimal separator.
 */
#include <gtest/gtest.h>

#include <limits>

#include "platform/locale/locale.h"
#include "views/sheetviewer/celltext.h"
#include "views/sheetviewer/excelviewer.h"

using lorvane::spreadsheets::Variant;
using lorvane::views::sheetviewer::IsNumericText;
using lorvane::views::sheetviewer::ViewerCellText;

namespace {

// The locale with another decimal separator while the object lives.
class DecimalComma {
public:
    // Switches to a comma decimal separator and a dot thousands separator. The destructor installs
    // a default LocaleInfo, not the locale that was in force before, so each test resets the
    // locale itself before relying on it.
    DecimalComma() {
        lorvane::platform::LocaleInfo info;
        info.decimalSeparator = ',';
        info.thousandSeparator = '.';
        lorvane::platform::SetLocale(info);
    }
    ~DecimalComma() { lorvane::platform::SetLocale(lorvane::platform::LocaleInfo{}); }
};

}  // namespace

TEST(ViewerText, CellValuesAsTheGridShowsThem) {
    // Reset first, because a locale left behind by an earlier test would change every separator in
    // the table below.
    lorvane::platform::SetLocale(lorvane::platform::LocaleInfo{});
    const std::pair<Variant, std::string> cases[] = {
        {Variant::Double(3.14159), "3.14"},
        {Variant::Double(-2.5), "-2.50"},
        {Variant::Double(2.675), "2.67"},  // the binary value lies just below 2.675
        {Variant::Double(42), "42.00"},
        {Variant::Double(1e20), "100000000000000000000.00"},
        {Variant::Double(std::numeric_limits<double>::infinity()), "INF"},
        {Variant::Double(-std::numeric_limits<double>::infinity()), "-INF"},
        {Variant::Double(std::numeric_limits<double>::quiet_NaN()), "NAN"},
        {Variant::Boolean(true), "True"},
        {Variant::Boolean(false), "False"},
        {Variant::Null(), ""},
        {Variant::Empty(), ""},
        {Variant::Integer(-12), "-12"},
        {Variant::Wide(u"caf\u00e9 \u20ac"), "caf\xe9 \x80"},
        {Variant::DateTime(40179), "1/1/2010"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(ViewerCellText(value.View()), text) << text;

    const DecimalComma comma;
    // Doubles keep two decimals and take the locale's separator: 3.14159 rounds to 3,14.
    EXPECT_EQ(ViewerCellText(Variant::Double(3.14159).View()), "3,14");
    EXPECT_EQ(ViewerCellText(Variant::Double(1234.5).View()), "1234,50");  // no thousands separator
}

TEST(ViewerText, NumericTextDecidesTheAlignment) {
    lorvane::platform::SetLocale(lorvane::platform::LocaleInfo{});
    // The table pins the accepted shapes. Surrounding whitespace is ignored, one leading minus is
    // allowed, and dots may repeat once a digit has come. An exponent, a currency sign, a plus
    // sign, a leading dot or a thousands separator makes text non-numeric.
    const std::pair<const char*, bool> cases[] = {
        {"3.14", true},  {"-12", true},    {"", true},     {"  42\t\r\n", true}, {"-", true},     {"12.", true},
        {"1.2.3", true}, {"1,234", false}, {"1E5", false}, {"$5", false},        {"--1", false},  {"1-2", false},
        {".5", false},   {"+1", false},    {"12a", false}, {"1 2", false},       {"True", false},
    };
    for (const auto& [text, numeric] : cases) {
        EXPECT_EQ(IsNumericText(text), numeric) << '"' << text << '"';
        // The viewer's static IsNumericText must agree with the free function on every case.
        EXPECT_EQ(lorvane::TfrmExcelviewer::IsNumericText(text), numeric) << '"' << text << '"';
    }
    const DecimalComma comma;
    // Under the comma locale the decimal separator changes, so the dot form stops being numeric.
    EXPECT_TRUE(IsNumericText("3,14"));
    EXPECT_FALSE(IsNumericText("3.14"));
}
