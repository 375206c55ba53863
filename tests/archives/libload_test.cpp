/*
 * Checks the shared-library helpers. A missing or empty name loads as null. The system zlib loads
 * and resolves crc32 but not an unknown symbol, and lookups on a null handle give null.
 */
#include "archives/core/libload.h"

#include <gtest/gtest.h>

namespace lorvane::archives {
namespace {

TEST(LibLoad, MissingLibraryIsNullAndPresentOneResolves) {
    EXPECT_EQ(LoadLibrarySilently("liblorvane-no-such-layer.so"), nullptr);
    EXPECT_EQ(LoadLibrarySilently(""), nullptr);
    void* z = LoadLibrarySilently("libz.so.1");
    ASSERT_NE(z, nullptr);
    EXPECT_NE(GetProcAddress(z, "crc32"), nullptr);
    EXPECT_EQ(GetProcAddress(z, "no_such_entry_point"), nullptr);
    FreeLibrary(z);
    EXPECT_EQ(GetProcAddress(nullptr, "crc32"), nullptr);
}

}  // namespace
}  // namespace lorvane::archives
