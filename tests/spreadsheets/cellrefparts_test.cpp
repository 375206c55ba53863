#include <gtest/gtest.h>

#include <utility>

#include "spreadsheets/model/cellrefparts.h"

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
    for (const Case& c : cases) {
        const CellRefParts ref = SplitCellRef(c.ref);
        EXPECT_EQ(ref.sheetNumber, c.sheet) << c.ref;
        EXPECT_EQ(ref.letters, c.letters) << c.ref;
        EXPECT_EQ(ref.row, c.row) << c.ref;
    }
}

TEST(CellRefParts, NumbersThatAreNotIntegersRaiseAConversionError) {
    const std::pair<const char*, const char*> cases[] = {
        {"B", "'' is not a valid integer value"},      {"Bx", "'x' is not a valid integer value"},
        {"S-B2", "'' is not a valid integer value"},   {"Sx-B2", "'x' is not a valid integer value"},
        {"S2-", "'' is not a valid integer value"},    {"B99999999999", "'99999999999' is not a valid integer value"},
        {"b14", "'b14' is not a valid integer value"},
    };
    for (const auto& [ref, message] : cases) {
        try {
            SplitCellRef(ref);
            ADD_FAILURE() << ref << " was read";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), message) << ref;
        }
    }
}
