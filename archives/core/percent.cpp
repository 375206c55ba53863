#include "archives/core/percent.h"

#include <cmath>

namespace lorvane::archives {

uint8_t Percent(int64_t total, int64_t part) {
    if (total <= 0) return 0;
    // nearbyint follows the default rounding mode, which rounds halves to even.
    const double r = std::nearbyint(static_cast<double>(part) * 100.0 / static_cast<double>(total));
    if (!(r > 0)) return 0;
    return r > 100 ? 100 : static_cast<uint8_t>(r);
}

}  // namespace lorvane::archives
