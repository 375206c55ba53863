// Damaged workbooks: a real workbook stream with bytes changed or cut off,
// read as a compound file and as a plain file. Whatever the damage, the
// load ends (with or without an error) and stays inside its buffers, which
// the sanitizers of the test build watch.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "platform/storage/compoundfile.h"
#include "tests/spreadsheets/xls/biffbuilder.h"
#include "tests/support/testsupport.h"

using namespace lorvane::xlstest;

namespace {

std::string WorkbookStream() {
    const lorvane::platform::storage::CompoundFile file(lorvane::testsupport::TestData("xls/sample.xls"));
    return file.OpenStream(u"Workbook").ReadAll();
}

// A small deterministic generator, so a failure can be replayed.
struct Lcg {
    uint32_t state;
    uint32_t Next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
};

}  // namespace

TEST(XlsDamage, ChangedBytesAndLengths) {
    const std::string stream = WorkbookStream();
    ASSERT_GT(stream.size(), 1000u);
    Lcg rng{12345};
    for (int round = 0; round < 300; ++round) {
        std::string damaged = stream;
        const int edits = 1 + static_cast<int>(rng.Next() % 4);
        for (int e = 0; e < edits; ++e) {
            const size_t at = rng.Next() % damaged.size();
            // Mostly record lengths and counts: set a byte to an extreme.
            const uint32_t pick = rng.Next() % 3;
            damaged[at] = pick == 0 ? '\xFF' : pick == 1 ? '\0' : static_cast<char>(rng.Next());
        }
        const bool plain = round % 3 == 0;
        const Loaded book = LoadBytes(plain ? damaged : CompoundFile(damaged));
        SUCCEED() << book.error;
    }
}

TEST(XlsDamage, CutAnywhere) {
    const std::string stream = WorkbookStream();
    for (size_t length = 0; length < stream.size(); length += 11) {
        const Loaded book = LoadBytes(CompoundFile(stream.substr(0, length)));
        // A cut stream is not an error of its own: what was read stays.
        if (length > 2000) {
            EXPECT_EQ(book.error, "") << length;
        }
    }
}
