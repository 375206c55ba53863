/*
 * Taken stretches never overlap, so Take need only check the nearest stretch on each side of the
 * new start in the (disk, start)-ordered map.
 */
#include "archives/zip/memberspans.h"

#include <iterator>

namespace lorvane::archives {

bool TMemberSpans::Take(uint32_t disk, int64_t start, int64_t end) {
    // Empty or reversed ranges claim one byte.
    if (end <= start) end = start + 1;
    auto next = spans_.lower_bound({disk, start});
    if (next != spans_.end() && next->first.first == disk && next->first.second < end) return false;
    if (next != spans_.begin()) {
        auto before = std::prev(next);
        if (before->first.first == disk && before->second > start) return false;
    }
    spans_.emplace(std::make_pair(disk, start), end);
    return true;
}

}  // namespace lorvane::archives
