/*
 * Tests how match-list cell references split into a sheet number, column letters and a row. It
 * also checks the conversion errors for numbers that are not integers and the writing of column
 * letters and references. The last test makes a round trip: a reference is split, turned into
 * indexes and written back, and it counts as read only if the same text comes out.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <tuple>
#include <utility>

#include "spreadsheets/model/cellrefparts.h"
#include "spreadsheets/model/columnletters.h"

using namespace lorvane::spreadsheets;

TEST(CellRefParts, ReadsTheReferencesOfTheMatchList) {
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
    // A sheetNumber of 0 means the reference had no "S<n>-" prefix. Spaces around the sheet number
    // are accepted, as "S 3 -B2" shows.
    for (const Case& c : cases) {
        const CellRefParts ref = SplitCellRef(c.ref);
        EXPECT_EQ(ref.sheetNumber, c.sheet) << c.ref;
        EXPECT_EQ(ref.letters, c.letters) << c.ref;
        EXPECT_EQ(ref.row, c.row) << c.ref;
    }
}

TEST(CellRefParts, NumbersThatAreNotIntegersRaiseAConversionError) {
    // Each message quotes the text that failed to convert. An empty sheet or row number quotes '',
    // and a lower-case column is not taken as letters, so the whole "b14" is quoted.
    const std::pair<const char*, const char*> cases[] = {
        {"B", "'' is not a valid integer value"},      {"Bx", "'x' is not a valid integer value"},
        {"S-B2", "'' is not a valid integer value"},   {"Sx-B2", "'x' is not a valid integer value"},
        {"S2-", "'' is not a valid integer value"},    {"B99999999999", "'99999999999' is not a valid integer value"},
        {"b14", "'b14' is not a valid integer value"},
    };
    for (const auto& [ref, message] : cases) {
        // A reference that splits without throwing fails the test. Only EConvertError is caught,
        // so any other exception also fails it.
        try {
            SplitCellRef(ref);
            ADD_FAILURE() << ref << " was read";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), message) << ref;
        }
    }
}

TEST(CellRef, ColumnLettersAndReferences) {
    struct Case {
        int column;
        const char* letters;
    };
    // Columns count from 1 in bijective base 26: 27 is AA because Z is 26, and 703 is AAA because
    // ZZ is 702. A column of 0 gives an empty text.
    for (const Case c : {Case{1, "A"}, Case{26, "Z"}, Case{27, "AA"}, Case{52, "AZ"}, Case{53, "BA"}, Case{702, "ZZ"},
                         Case{703, "AAA"}, Case{16384, "XFD"}, Case{0, ""}})
        EXPECT_EQ(ColumnLetters(c.column), c.letters) << c.column;
    // The last argument adds the "S<sheet>-" prefix; without it the sheet number is not written at
    // all.
    EXPECT_EQ(CellRef(1, 2, 14, false), "B14");
    EXPECT_EQ(CellRef(2, 2, 14, true), "S2-B14");
    // A reference reads back, through the viewer's reading, as the cell it
    // names: a sheet (1 without a prefix), a column and a row from 1 that the
    // search writes as that same text.
    int sheet = 0, col = 0, row = 0;
    const auto readBack = [&](const char* ref) {
        try {
            const lorvane::spreadsheets::CellRefParts parts = lorvane::spreadsheets::SplitCellRef(ref);
            // A missing prefix means the first sheet. ColumnLettersToIndex gives a 0-based index,
            // hence the + 1 to match CellRef's 1-based columns.
            sheet = parts.sheetNumber == 0 ? 1 : parts.sheetNumber;
            col = lorvane::spreadsheets::ColumnLettersToIndex(parts.letters, std::numeric_limits<int>::max()) + 1;
            row = parts.row;
            // "B0" fails on the row. "S0-A1" fails because sheet 0 is taken as no prefix, so it
            // writes back as "A1".
            return row >= 1 && CellRef(sheet, col, row, parts.sheetNumber != 0) == ref;
        } catch (const lorvane::spreadsheets::EConvertError&) {
            return false;
        }
    };
    for (const auto& [ref, s, c, r] :
         {std::tuple{"B14", 1, 2, 14}, std::tuple{"S2-C3", 2, 3, 3}, std::tuple{"S12-AAA703", 12, 703, 703}}) {
        ASSERT_TRUE(readBack(ref)) << ref;
        // Packing sheet, column and row into one number compares all three at once.
        EXPECT_EQ(sheet * 1000000 + col * 1000 + row, s * 1000000 + c * 1000 + r) << ref;
        // The prefix flag is taken from the first character, which works because none of these
        // references starts with column S.
        EXPECT_EQ(CellRef(sheet, col, row, std::string(ref)[0] == 'S'), ref);
    }
    for (const char* bad : {"", "14", "B", "b14", "S-B1", "S2B1", "B0", "B14x", "S0-A1", "A99999999999"})
        EXPECT_FALSE(readBack(bad)) << bad;
}
