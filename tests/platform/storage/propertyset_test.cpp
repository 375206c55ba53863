/*
 * Checks ReadPropertySection against streams built by the test writer. Each case feeds one
 * property set through Read and compares the collected lines with the expected reading. The cases
 * cover the string bound, a corrupted property count, a corrupted value offset, a section offset
 * past the stream and a stream shorter than the header.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/storage/bytesource.h"
#include "platform/storage/propertyset.h"
#include "tests/platform/storage/propertysetwriter.h"

using lorvane::cfbtest::Filetime;
using lorvane::cfbtest::I4;
using lorvane::cfbtest::Le32;
using lorvane::cfbtest::Lpstr;
using lorvane::cfbtest::PropertySet;
using namespace std::string_literals;

namespace {

// Each property read as "id type value-bytes", one per line.
std::string Read(std::string set, uint32_t maxStringBytes) {
    std::string out;
    lorvane::platform::storage::ReadPropertySection(
        lorvane::platform::storage::MemorySource(std::move(set)), maxStringBytes,
        [&](const lorvane::platform::storage::OleProperty& p) {
            // The value goes out as raw bytes, so a VT_LPSTR keeps its terminating zero, as in
            // "Ann\0".
            out += std::to_string(p.id) + " " + std::to_string(p.type) + " " + p.value + "\n";
        });
    return out;
}

}  // namespace

TEST(PropertySet, ReadsTheThreeTypesInListOrderWithinTheStringBound) {
    // The types 30, 3 and 64 are VT_LPSTR, VT_I4 and VT_FILETIME. The I4 and FILETIME values are
    // chosen so that their little-endian bytes read as the digits "1234" and "12345678".
    const std::string all = PropertySet({{4, Lpstr("Ann")},
                                         {19, Le32(11) + Le32(1)},  // VT_BOOL is passed over
                                         {14, I4(0x34333231)},
                                         {12, Filetime(0x3837363534333231)},
                                         {2, Lpstr("Title")}});
    std::string hugeCount = PropertySet({{2, Lpstr("T")}});
    // The header takes 48 bytes, so byte 52 is the section's property count. Here it is raised far
    // past the single pair that the stream holds.
    hugeCount.replace(48 + 4, 4, Le32(0xFFFFFFFF));
    std::string farValue = PropertySet({{2, Lpstr("T")}, {4, Lpstr("A")}});
    // Byte 60 is the value offset of the first pair: the section starts at 48, size and count take
    // 8 bytes, then comes the first id. Pointing it past the end leaves only the second property
    // to be reported.
    farValue.replace(48 + 8 + 4, 4, Le32(0xFFFFFFF0));

    struct Case {
        const char* what;
        std::string set;
        uint32_t maxStringBytes;
        std::string read;
    };
    const Case cases[] = {
        {"no bound", all, lorvane::platform::storage::kAnyStringBytes,
         "4 30 Ann\0\n14 3 1234\n12 64 12345678\n2 30 Title\0\n"s},
        // "Ann" counts 4 bytes with its zero, "Title" 6.
        {"a string longer than the bound is passed over", all, 5, "4 30 Ann\0\n14 3 1234\n12 64 12345678\n"s},
        {"a string as long as the bound is read", all, 4, "4 30 Ann\0\n14 3 1234\n12 64 12345678\n"s},
        {"a count past the stream ends the list quietly", hugeCount, lorvane::platform::storage::kAnyStringBytes,
         "2 30 T\0\n"s},
        {"a value past the stream is passed over", farValue, lorvane::platform::storage::kAnyStringBytes,
         "4 30 A\0\n"s},
        {"section past the stream", PropertySet({{2, Lpstr("T")}}, 0xFFFFFFF0),
         lorvane::platform::storage::kAnyStringBytes, ""},
        {"shorter than the header", "short", lorvane::platform::storage::kAnyStringBytes, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Read(c.set, c.maxStringBytes), c.read) << c.what;
}
