#include "zipcipher.h"

#include "crc.h"

namespace arc {
namespace {

TZipKeys g_keys;

}  // namespace

TZipKeys& CipherKeys() { return g_keys; }

void UpdateKeys(uint8_t plain) {
    const auto& table = Crc32Table();
    g_keys.key0 = table[(g_keys.key0 ^ plain) & 0xFF] ^ (g_keys.key0 >> 8);
    g_keys.key1 = (g_keys.key1 + (g_keys.key0 & 0xFF)) * 134775813u + 1;
    g_keys.key2 = table[(g_keys.key2 ^ (g_keys.key1 >> 24)) & 0xFF] ^ (g_keys.key2 >> 8);
}

uint8_t DecryptByte() {
    const uint32_t t = (g_keys.key2 & 0xFFFF) | 2;
    return static_cast<uint8_t>(((t * (t ^ 1)) >> 8) & 0xFF);
}

void InitKeys(std::string_view password) {
    g_keys = TZipKeys{};
    for (char c : password) UpdateKeys(static_cast<uint8_t>(c));
}

void DecipherBuffer(uint8_t* buffer, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const auto plain = static_cast<uint8_t>(buffer[i] ^ DecryptByte());
        UpdateKeys(plain);
        buffer[i] = plain;
    }
}

void EncipherBuffer(uint8_t* buffer, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        const uint8_t plain = buffer[i];
        buffer[i] = static_cast<uint8_t>(plain ^ DecryptByte());
        UpdateKeys(plain);
    }
}

bool CheckEncryptionHeader(std::array<uint8_t, 24>& header, uint16_t flag, uint32_t crc,
                           uint32_t dosDateTime, std::string_view password) {
    if (password.empty()) return false;
    InitKeys(password);
    for (size_t i = 0; i < 12; ++i) header[i] = header[12 + i];
    DecipherBuffer(header.data(), 12);
    const uint8_t expected = (flag & 0x0008) ? static_cast<uint8_t>((dosDateTime >> 8) & 0xFF)
                                             : static_cast<uint8_t>(crc >> 24);
    return header[11] == expected;
}

}  // namespace arc
