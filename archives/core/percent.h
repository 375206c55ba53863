// Progress percentages of the archive components.
#pragma once

#include <cstdint>

namespace lorvane::archives {

// part * 100 / total rounded to the nearest integer, halves to even, kept
// within 0..100; 0 when total is 0 or less.
uint8_t Percent(int64_t total, int64_t part);

}  // namespace lorvane::archives
