// The traditional PKWARE stream cipher of ZIP (APPNOTE 6.1): three 32-bit
// keys set from a password and moved on by every plaintext byte, and the
// 12-byte encryption header whose last byte tells whether a password fits.
//
// A cipher state belongs to one component: its password check leaves the
// state from which the member's data is then deciphered, by whichever of the
// component's readers reads it, and its enciphered headers start it afresh
// from the header key. Only one member or header is deciphered at a time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace lorvane::archives {

struct TZipKeys {
    uint32_t key0 = 0x12345678u;
    uint32_t key1 = 0x23456789u;
    uint32_t key2 = 0x34567890u;
};

class TZipCipher {
public:
    // The state (read or replace it, e.g. to start from a fixed triple).
    TZipKeys& Keys() { return keys_; }
    const TZipKeys& Keys() const { return keys_; }

    void UpdateKeys(uint8_t plain);
    // The next key-stream byte; the keys do not move.
    uint8_t DecryptByte() const;
    // Initial keys, then the password's bytes as given (no conversion, no
    // terminator).
    void InitKeys(std::string_view password);
    // Deciphers in place, continuing from the current state.
    void DecipherBuffer(uint8_t* buffer, size_t count);
    // The inverse, for writers and tests: enciphers in place.
    void EncipherBuffer(uint8_t* buffer, size_t count);

    // Password test on an encryption header. `header` holds the 12 raw bytes
    // at 12..23; every call deciphers them into 0..11, so the raw bytes
    // survive for the next password. The check byte (header[11]) must equal
    // bits 8..15 of the DOS time when bit 3 of `flag` is set (sizes after the
    // data), else the CRC's top byte. An empty password never passes and
    // leaves the state alone.
    bool CheckEncryptionHeader(std::array<uint8_t, 24>& header, uint16_t flag, uint32_t crc, uint32_t dosDateTime,
                               std::string_view password);

private:
    TZipKeys keys_;
};

}  // namespace lorvane::archives
