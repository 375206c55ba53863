// Stored colours are 0x00BBGGRR.
#pragma once

#include <QColor>
#include <cstdint>

namespace lorvane {

// Red is the low byte: ref 0x00112233 gives red 0x33, green 0x22, blue 0x11; the top byte is
// ignored.
inline QColor ColorFromRef(int32_t ref) {
    const auto u = static_cast<uint32_t>(ref);
    return QColor(static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF));
}

// Alpha is dropped, so the top byte is always zero.
inline int32_t ColorToRef(const QColor& c) {
    return static_cast<int32_t>(static_cast<uint32_t>(c.red()) | (static_cast<uint32_t>(c.green()) << 8) |
                                (static_cast<uint32_t>(c.blue()) << 16));
}

}  // namespace lorvane
