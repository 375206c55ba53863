#include <gtest/gtest.h>

#include <limits>

#include "excelviewer.h"
#include "locale/locale.h"
#include "viewercellref.h"
#include "celltext.h"

using sheets::Variant;
using sheetview::IsNumericText;
using sheetview::ViewerCellText;

namespace {

// The locale with another decimal separator while the object lives.
class DecimalComma {
public:
    DecimalComma() {
        platform::LocaleInfo info;
        info.decimalSeparator = ',';
        info.thousandSeparator = '.';
        platform::SetLocale(info);
    }
    ~DecimalComma() { platform::SetLocale(platform::LocaleInfo{}); }
};

}  // namespace

TEST(ViewerText, CellValuesAsTheGridShowsThem) {
    platform::SetLocale(platform::LocaleInfo{});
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
    EXPECT_EQ(ViewerCellText(Variant::Double(3.14159).View()), "3,14");
    EXPECT_EQ(ViewerCellText(Variant::Double(1234.5).View()), "1234,50");  // no thousands separator
}

TEST(ViewerText, NumericTextDecidesTheAlignment) {
    platform::SetLocale(platform::LocaleInfo{});
    const std::pair<const char*, bool> cases[] = {
        {"3.14", true},   {"-12", true},     {"", true},      {"  42\t\r\n", true}, {"-", true},
        {"12.", true},    {"1.2.3", true},   {"1,234", false}, {"1E5", false},      {"$5", false},
        {"--1", false},   {"1-2", false},    {".5", false},   {"+1", false},        {"12a", false},
        {"1 2", false},   {"True", false},
    };
    for (const auto& [text, numeric] : cases) {
        EXPECT_EQ(IsNumericText(text), numeric) << '"' << text << '"';
        EXPECT_EQ(TfrmExcelviewer::IsNumericText(text), numeric) << '"' << text << '"';
    }
    const DecimalComma comma;
    EXPECT_TRUE(IsNumericText("3,14"));
    EXPECT_FALSE(IsNumericText("3.14"));
}

TEST(ViewerCellRef, ReadsTheReferencesOfTheMatchList) {
    struct Case {
        const char* ref;
        int sheet;
        const char* letters;
        int row;
    };
    const Case cases[] = {
        {"B14", 0, "B", 14},
        {"AB3", 0, "AB", 3},
        {"S2-C7", 2, "C", 7},
        {"S12-ZZ65536", 12, "ZZ", 65536},
        // Column S and SA of a one-sheet workbook: no "-", so no sheet prefix.
        {"S5", 0, "S", 5},
        {"SA12", 0, "SA", 12},
        // Seven-digit rows and three-letter columns are read in full.
        {"S3-XFD1048576", 3, "XFD", 1048576},
        {"A1048576", 0, "A", 1048576},
        {"S 3 -B2", 3, "B", 2},
    };
    for (const Case& c : cases) {
        const sheetview::ViewerCellRef ref = sheetview::ParseViewerCellRef(c.ref);
        EXPECT_EQ(ref.sheetNumber, c.sheet) << c.ref;
        EXPECT_EQ(ref.letters, c.letters) << c.ref;
        EXPECT_EQ(ref.row, c.row) << c.ref;
    }
}

TEST(ViewerCellRef, NumbersThatAreNotIntegersRaiseAConversionError) {
    const std::pair<const char*, const char*> cases[] = {
        {"B", "'' is not a valid integer value"},
        {"Bx", "'x' is not a valid integer value"},
        {"S-B2", "'' is not a valid integer value"},
        {"Sx-B2", "'x' is not a valid integer value"},
        {"S2-", "'' is not a valid integer value"},
        {"B99999999999", "'99999999999' is not a valid integer value"},
        {"b14", "'b14' is not a valid integer value"},
    };
    for (const auto& [ref, message] : cases) {
        try {
            sheetview::ParseViewerCellRef(ref);
            ADD_FAILURE() << ref << " was read";
        } catch (const sheetview::EConvertError& e) {
            EXPECT_STREQ(e.what(), message) << ref;
        }
    }
}
