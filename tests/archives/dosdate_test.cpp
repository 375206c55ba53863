/*
 * Tests conversions between packed DOS date-time values, framework dates and Unix times. It also
 * checks the rounding of the Percent helper and reading DOS times from an open file descriptor.
 */
#include "archives/core/dosdate.h"

#include <gtest/gtest.h>

#include "archives/core/percent.h"

namespace lorvane::archives {
namespace {

// Packs the date into the high 16 bits (year minus 1980, month, day) and the time into the low 16
// (hour, minute, seconds halved). Odd seconds are lost.
constexpr uint32_t Dos(int y, int mo, int d, int h, int mi, int s) {
    return (static_cast<uint32_t>(((y - 1980) << 9) | (mo << 5) | d) << 16) |
           static_cast<uint32_t>((h << 11) | (mi << 5) | (s / 2));
}

TEST(DosDate, ToFrameworkDateTime) {
    // The fallback the conversion gives for any value it cannot read.
    const double invalid = 29221.0 + 1.0 / 1440.0;
    const struct {
        uint32_t value;
        double expected;
    } cases[] = {
        {0, invalid},  // taken as 1980-01-01 00:01:00
        {Dos(1980, 1, 1, 0, 1, 0), invalid},
        {Dos(2021, 3, 4, 12, 0, 0), 44259.5},
        {Dos(2000, 2, 29, 6, 0, 0), 36585.25},        // leap day
        {Dos(2021, 13, 4, 12, 0, 0), invalid + 0.5},  // month 13
        {Dos(2021, 2, 29, 0, 0, 0), invalid},         // no such day
        {Dos(2021, 3, 4, 24, 0, 0), invalid},         // hour 24
        {Dos(2021, 3, 4, 12, 60, 0), invalid},        // minute 60
    };
    for (const auto& c : cases) EXPECT_NEAR(DosDateTimeToDateTime(c.value), c.expected, 1e-9) << std::hex << c.value;
}

TEST(DosDate, LocalTimeRoundTrip) {
    // Seconds are even in every value because DOS keeps seconds in steps of two, so the round trip
    // can be exact.
    for (uint32_t v : {Dos(1980, 1, 1, 0, 0, 0), Dos(2021, 3, 4, 5, 6, 8), Dos(2099, 12, 31, 23, 59, 58)}) {
        time_t t = 0;
        ASSERT_TRUE(DosDateTimeToUnix(v, t));
        EXPECT_EQ(UnixToDosDateTime(t), v);
    }
    time_t t = 0;
    // Month 0 makes the conversion fail rather than pick a date.
    EXPECT_FALSE(DosDateTimeToUnix(Dos(2021, 0, 4, 0, 0, 0), t));
}

// A total of zero or less, or a negative part, gives 0. A part past the total is held at 100.
// Halves round to even: 1 of 200 (0.5%) gives 0, 3 of 200 (1.5%) gives 2, and 5 of 200 (2.5%)
// gives 2.
TEST(Percent, RoundsHalvesToEvenAndStaysInRange) {
    const struct {
        int64_t total, part;
        int expected;
    } cases[] = {{0, 5, 0},   {-3, 1, 0}, {10, 11, 100}, {200, 1, 0},    {200, 3, 2},
                 {200, 5, 2}, {3, 1, 33}, {10, -1, 0},   {100, 100, 100}};
    for (const auto& c : cases) EXPECT_EQ(Percent(c.total, c.part), c.expected) << c.total << " " << c.part;
}

}  // namespace
}  // namespace lorvane::archives

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/testsupport.h"

namespace lorvane::archives {
namespace {

TEST(DosDate, TimesOfAnOpenFile) {
    testsupport::TempDir dir;
    const std::string path = dir.Write("f.txt", "x");
    time_t t = 0;
    ASSERT_TRUE(DosDateTimeToUnix(Dos(2021, 3, 4, 5, 6, 8), t));
    // Access and modification times are both set to the same DOS time, so modes 1 and 2 must both
    // give it back.
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FileDosDateTime(fd, 1), Dos(2021, 3, 4, 5, 6, 8));
    EXPECT_EQ(FileDosDateTime(fd, 2), Dos(2021, 3, 4, 5, 6, 8));
    EXPECT_NE(FileDosDateTime(fd, 0), 0u);
    ::close(fd);
    // An invalid descriptor gives 0.
    EXPECT_EQ(FileDosDateTime(-1, 1), 0u);
}

}  // namespace
}  // namespace lorvane::archives
