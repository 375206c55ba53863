/*
 * Checks the error-code table and the exception that carries it. Each listed numeric code must map
 * to its exact message through ErrorText, while zero and codes missing from the table map to the
 * empty string. An E_RAISE built from a named constant exposes both the number, through Code(),
 * and the table's message, through what().
 */
#include "archives/core/errorcodes.h"

#include <gtest/gtest.h>

namespace lorvane::archives {
namespace {

TEST(ErrorCodes, EveryCodeHasItsExactText) {
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {25114, "Bad file header"},
        {25115, "Bad offset to local header"},
        {25116, "Bad block"},
        {25135, "Broken multi-volume chain"},
        {25136, "Error writing to file"},
        {25138, "Error closing file"},
        {25140, "Corrupt input"},
        {25151, "File fails CRC check"},
        {25160, "Disk full"},
        {25170, "is not accessible"},
        {25171, "disk is write protected"},
        {25172, "EOF not found"},
        {25192, "File not found"},
        {25235, "Error opening file"},
        {25236, "Error reading file or unexpected end of file"},
        {25244, "Invalid or unsupported archive type for this operation"},
        {25245, "Invalid file name"},
        {25251, "Maximum volumes 999"},
        {25253, "Out of memory"},
        {25260, "Unrar?.dll not found"},
        {25261, "Cabinet.dll not found"},
        {25270, "Required event not assigned"},
        {25305, "Stack overflow"},
        {25326, "Unsupported compression method"},
        {25443, "User canceled"},
        {26517, "Invalid password"},
    };
    // The code is streamed into the failure message, so a mismatch names the table entry that
    // broke, not just the two strings.
    for (const auto& c : cases) EXPECT_STREQ(ErrorText(c.code), c.text) << c.code;
    EXPECT_STREQ(ErrorText(0), "");
    // 25000 sits below every listed code and must give the empty string, just as zero does, not
    // the text of a nearby code.
    EXPECT_STREQ(ErrorText(25000), "");
}

TEST(ErrorCodes, RaisedErrorCarriesCodeAndText) {
    try {
        throw E_RAISE(E_DISK_FULL);
    } catch (const E_RAISE& e) {
        // The named constant E_DISK_FULL must equal the number the table maps to "Disk full".
        EXPECT_EQ(e.Code(), 25160);
        EXPECT_STREQ(e.what(), "Disk full");
    }
}

}  // namespace
}  // namespace lorvane::archives
