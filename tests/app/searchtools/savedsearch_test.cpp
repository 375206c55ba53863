#include <gtest/gtest.h>

#include "app/searchtools/savedsearch.h"

namespace {

using lorvane::TSavedSearch;

const std::string F(1, '\x7f');
const std::string R(1, '\x80');

TEST(SavedSearchRecord, LayoutOfARecord) {
    const TSavedSearch s{"/data/", "abc", "*.txt", "XBL"};
    EXPECT_EQ(lorvane::EncodeSavedSearch(s), "/data/" + F + "abc" + F + "*.txt" + F + "XBL" + F + R);
    EXPECT_EQ(lorvane::EncodeSavedSearch(TSavedSearch{}), F + F + F + F + R);
}

// Texts that hold the separators, the escape byte, or quotes that a
// quote-aware split would take as opening a quoted part.
TEST(SavedSearchRecord, AwkwardTextsRoundTrip) {
    const std::vector<TSavedSearch> cases = {
        {"/home/user/\xd1\x80\xd0\xb0\xd0\xb1/", "\xd1\x80", "*.txt", "X"},  // Cyrillic: D1 80
        {"/tmp/", "\xe2\x82\xac 100", "*.*", ""},                            // the euro sign
        {"/tmp/", std::string("a") + '\x7f' + "b", "*.*", "C"},              // DEL
        {"/tmp/", "x\xffy\xff\x01z\xff", "*.*", "W"},                        // the escape byte itself
        {"/tmp/", "say \"hello", "*.c,\"odd", "L"},                          // unbalanced quotes
        {"", "", "", ""},
    };
    std::string value;
    for (const TSavedSearch& s : cases) value += lorvane::EncodeSavedSearch(s);
    EXPECT_EQ(lorvane::ParseSavedSearches(value), cases);
    for (const TSavedSearch& s : cases) {
        const std::string escaped = lorvane::EscapeSavedField(s.SearchText);
        EXPECT_EQ(escaped.find('\x7f'), std::string::npos);
        EXPECT_EQ(escaped.find('\x80'), std::string::npos);
        EXPECT_EQ(lorvane::UnescapeSavedField(escaped), s.SearchText);
    }
}

TEST(SavedSearchRecord, ParsingOfIrregularValues) {
    EXPECT_TRUE(lorvane::ParseSavedSearches("").empty());
    // A last record without its terminator, and one with fields missing.
    const auto list = lorvane::ParseSavedSearches("/a/" + F + "t" + F + "*.*" + F + "X" + F + R + "/b/" + F + "u");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (TSavedSearch{"/a/", "t", "*.*", "X"}));
    EXPECT_EQ(list[1], (TSavedSearch{"/b/", "u", "", ""}));
    // Two terminators in a row leave an empty record between them.
    EXPECT_EQ(lorvane::ParseSavedSearches(R + R).size(), 2u);
    // A lone escape byte from elsewhere is kept as it stands.
    EXPECT_EQ(lorvane::UnescapeSavedField("a\xff"), "a\xff");
    EXPECT_EQ(lorvane::UnescapeSavedField("a\xff\x09"), "a\xff\x09");
}

TEST(SavedSearchRecord, RemoveTakesExactCopiesOnly) {
    const TSavedSearch target{"/data/", "a?c", "*.txt", "X"};
    const TSavedSearch others[] = {
        {"/backup/data/", "a?c", "*.txt", "X"},  // its record ends with the target's record
        {"/DATA/", "A?C", "*.TXT", "X"},         // differs in letter case only
        {"/data/", "abc", "*.txt", "X"},         // matches where the target has "?"
        {"/data/", "a?c", "*.txt", "XL"},
    };
    std::string value = lorvane::EncodeSavedSearch(target);
    for (const TSavedSearch& s : others) value += lorvane::EncodeSavedSearch(s);
    value += lorvane::EncodeSavedSearch(target);

    int removed = 0;
    const std::string after = lorvane::RemoveSavedSearch(value, target, &removed);
    EXPECT_EQ(removed, 2);
    std::string expected;
    for (const TSavedSearch& s : others) expected += lorvane::EncodeSavedSearch(s);
    EXPECT_EQ(after, expected);

    // Nothing to remove: the value is kept byte for byte, odd pieces included.
    const std::string odd = expected + "trailing" + F;
    EXPECT_EQ(lorvane::RemoveSavedSearch(odd, target, &removed), odd);
    EXPECT_EQ(removed, 0);
}

}  // namespace
