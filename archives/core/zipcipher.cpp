/*
 * Implements the traditional ZIP stream cipher: each byte is combined by XOR with a key-stream
 * byte taken from key2, and the plaintext byte then moves all three keys, so both directions must
 * feed the keys the same plaintext in the same order.
 */
#include "archives/core/zipcipher.h"

#include "archives/core/crc.h"

namespace lorvane::archives {

void TZipCipher::UpdateKeys(uint8_t plain) {
    const auto& table = Crc32Table();
    // key0 and key2 each take a CRC-32 table step, key0 over the plaintext byte and key2 over the
    // top byte of key1, so key2 depends on every byte seen so far.
    keys_.key0 = table[(keys_.key0 ^ plain) & 0xFF] ^ (keys_.key0 >> 8);
    keys_.key1 = (keys_.key1 + (keys_.key0 & 0xFF)) * 134775813u + 1;
    keys_.key2 = table[(keys_.key2 ^ (keys_.key1 >> 24)) & 0xFF] ^ (keys_.key2 >> 8);
}

uint8_t TZipCipher::DecryptByte() const {
    const uint32_t t = (keys_.key2 & 0xFFFF) | 2;
    return static_cast<uint8_t>(((t * (t ^ 1)) >> 8) & 0xFF);
}

void TZipCipher::InitKeys(std::string_view password) {
    keys_ = TZipKeys{};
    for (char c : password) UpdateKeys(static_cast<uint8_t>(c));
}

void TZipCipher::DecipherBuffer(uint8_t* buffer, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const auto plain = static_cast<uint8_t>(buffer[i] ^ DecryptByte());
        UpdateKeys(plain);
        buffer[i] = plain;
    }
}

void TZipCipher::EncipherBuffer(uint8_t* buffer, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t plain = buffer[i];
        // The keys move on the byte before enciphering, the same byte DecipherBuffer feeds them
        // after deciphering, which keeps both sides in step.
        buffer[i] = static_cast<uint8_t>(plain ^ DecryptByte());
        UpdateKeys(plain);
    }
}

bool TZipCipher::CheckEncryptionHeader(std::array<uint8_t, 24>& header, uint16_t flag, uint32_t crc,
                                       uint32_t dosDateTime, std::string_view password) {
    if (password.empty()) return false;
    InitKeys(password);
    for (size_t i = 0; i < 12; ++i) header[i] = header[12 + i];
    DecipherBuffer(header.data(), 12);
    const uint8_t expected =
        (flag & 0x0008) ? static_cast<uint8_t>((dosDateTime >> 8) & 0xFF) : static_cast<uint8_t>(crc >> 24);
    return header[11] == expected;
}

}  // namespace lorvane::archives
