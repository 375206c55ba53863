#include "archives/component/headerlist.h"

#include <gtest/gtest.h>

namespace lorvane::archives {
namespace {

TEST(HeaderList, RecordsAndBlobsAreCopies) {
    TUnBaseHeaderObj list;
    list.Init();
    uint8_t record[16] = {1, 2, 3};
    const char blob[] = "central";
    EXPECT_TRUE(list.Add(record, blob, 7));
    record[0] = 9;  // the list holds its own copy
    EXPECT_TRUE(list.Add(record, nullptr, 0));
    EXPECT_EQ(list.Count(), 2u);
    EXPECT_EQ(list.Items(0)[0], 1);
    EXPECT_EQ(list.Items(1)[0], 9);
    EXPECT_EQ(list.Items(2), nullptr);
    ASSERT_EQ(list.Blobs().size(), 1u);  // only calls with a blob add one
    EXPECT_EQ(std::string(list.Blobs()[0].begin(), list.Blobs()[0].end()), "central");
    list.Clear();
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_TRUE(list.Blobs().empty());
}

}  // namespace
}  // namespace lorvane::archives
