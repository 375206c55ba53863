/*
 * Checks date and time formatting against a picture, name ordering and the use of an installed
 * collation. Each test changes the process-wide locale through SetLocale, and the fixture puts the
 * one found at the start back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/locale/locale.h"

using namespace lorvane::platform;

namespace {

// Without this save and restore, one test's separators, designators or collation would carry into
// every test run after it.
class LocaleTest : public ::testing::Test {
protected:
    void SetUp() override { saved_ = Locale(); }
    void TearDown() override { SetLocale(saved_); }
    LocaleInfo saved_;
};

}  // namespace

TEST_F(LocaleTest, FormatsWithPictureAndSeparators) {
    LocaleInfo info;
    info.dateSeparator = '.';
    info.timeSeparator = ':';
    info.amDesignator = "am";
    info.pmDesignator = "pm";
    SetLocale(info);
    const DateTime dt{2009, 12, 31, 15, 5, 9, 0};
    struct Case {
        const char* picture;
        const char* expected;
    };
    // The picture's '/' becomes the date separator, so "dd/MM/yyyy" gives "31.12.2009". At hour
    // 15, "h" gives 3 and "tt" gives "pm", while a single "t" gives only "p". A quoted 'h' is
    // written as it stands.
    const Case cases[] = {{"dd/MM/yyyy", "31.12.2009"}, {"M/d/yy", "12.31.09"},   {"h:mm tt", "3:05 pm"},
                          {"HH:mm:ss", "15:05:09"},     {"hh 'h' mm", "03 h 05"}, {"t", "p"}};
    for (const Case& c : cases) EXPECT_EQ(FormatDateTime(c.picture, dt), c.expected) << c.picture;
    // In a 12-hour picture, hour 0 shows as 12, not 0.
    EXPECT_EQ(FormatDateTime("h tt", DateTime{2000, 1, 1, 0, 0, 0, 0}), "12 am");
}

TEST_F(LocaleTest, NamesSortCaselessWithByteTieBreak) {
    std::vector<std::string> names = {"b.txt", "A.txt", "a.txt", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9", "C"};
    std::sort(names.begin(), names.end(),
              [](const std::string& x, const std::string& y) { return CompareNames(x, y) < 0; });
    // Names equal but for case keep the byte order, so "A.txt" (0x41) comes before "a.txt" (0x61),
    // and the two-byte É before é.
    const std::vector<std::string> expected = {
        "A.txt", "a.txt", "b.txt", "C", "\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"};
    EXPECT_EQ(names, expected);
}

TEST_F(LocaleTest, InstalledCollationIsUsed) {
    LocaleInfo info;
    // The installed collation reverses byte order, so a positive result shows that CompareNames
    // goes through it.
    info.collate = [](std::string_view a, std::string_view b) { return -a.compare(b); };
    SetLocale(info);
    EXPECT_GT(CompareNames("a", "b"), 0);
}
