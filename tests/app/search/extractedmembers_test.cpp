// Removing the members without a row from an extraction folder: what stays,
// and the memory the step takes, which must not grow with the number of
// members (an archive of tiny members can hold hundreds of thousands).
//
// This executable counts every byte allocated through operator new, so it
// holds nothing else.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "app/search/extractedmembers.h"
#include "tests/support/testsupport.h"

namespace {

std::atomic<size_t> liveBytes{0};
std::atomic<size_t> peakBytes{0};

void* Allocate(size_t n) {
    void* p = std::malloc(n == 0 ? 1 : n);
    if (p == nullptr) throw std::bad_alloc();
    const size_t now = liveBytes += malloc_usable_size(p);
    size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return p;
}

void Release(void* p) noexcept {
    if (p == nullptr) return;
    liveBytes -= malloc_usable_size(p);
    std::free(p);
}

}  // namespace

void* operator new(size_t n) { return Allocate(n); }
void* operator new[](size_t n) { return Allocate(n); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

namespace {

using lorvane::app::search::DeleteMembersWithoutRow;
using lorvane::app::search::TResultRow;

TEST(ExtractedMembers, OnlyMembersWithARowStayAndTheirCountCostsNoMemory) {
    lorvane::testsupport::TempDir dir;
    // 2000 members in two levels of folders, as an archive lays them out;
    // their paths alone take megabytes once parsed.
    constexpr int kMembers = 2000;
    for (int i = 0; i < kMembers; ++i)
        dir.Write("folder" + std::to_string(i % 8) + "/deeper/member-" + std::to_string(i) + ".txt", "");
    std::vector<TResultRow> rows(3);
    rows[0].MemberPath = dir / "outside-the-range.txt";  // before firstRow: not kept
    rows[1].MemberPath = dir / "folder1/deeper/member-1.txt";
    rows[2].MemberPath = dir / "folder2//deeper/./member-2.txt";  // kept whatever its spelling
    dir.Write("outside-the-range.txt", "");

    const size_t before = liveBytes.load();
    peakBytes = before;
    DeleteMembersWithoutRow(dir.path(), rows, 1);
    const size_t growth = peakBytes.load() - before;

    std::vector<std::string> left;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        if (e.is_regular_file()) left.push_back(e.path().string().substr(dir.path().size()));
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"folder1/deeper/member-1.txt", "folder2/deeper/member-2.txt"}));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "folder0/deeper"));
    // Bounded by the kept rows and the walk's depth, not by the members:
    // a list of the members would take several hundred bytes each.
    EXPECT_LT(growth, 64u * 1024) << "peak heap growth " << growth << " bytes for " << kMembers << " members";
}

}  // namespace
