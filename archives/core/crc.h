// The two running checksums of the archive components: CRC-32 of ISO 3309 /
// ITU-T V.42 (reflected polynomial 0xEDB88320, as ZIP, RAR and CAB use it)
// and CRC-16/ARC (reflected polynomial 0xA001).
//
// The registers are raw: callers start CRC-32 at 0xFFFFFFFF and complement
// it at the end themselves.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace lorvane::archives {

// The 256-entry CRC-32 table (also drives the PKWARE cipher's key update).
const std::array<uint32_t, 256>& Crc32Table();

// register := table[(register ^ byte) & 0xFF] ^ (register >> 8) for every byte.
uint32_t UpdateCrc32Register(uint32_t reg, const uint8_t* data, size_t count);
uint32_t UpdateCrc16Register(uint32_t reg, const uint8_t* data, size_t count);

// The finished CRC-32 of a whole buffer (start all ones, complement at the end).
uint32_t Crc32Of(const void* data, size_t count);

}  // namespace lorvane::archives
