// Helpers of the decoder tests: running a decoder over a byte string, an
// LSB-first bit writer for hand-made streams, and the raw members of a ZIP
// file (for the real archives of the shared samples).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "archives/codecs/codecio.h"

namespace lorvane::codectest {

struct Decoded {
    archives::codecs::DecodeStatus status = archives::codecs::DecodeStatus::Done;
    std::string data;
    std::vector<size_t> blocks;  // the size of every output call
};

using Decoder = std::function<archives::codecs::DecodeStatus(const archives::codecs::DecodeJob&)>;

// Feeds `input` in pieces of at most `piece` bytes (0: as asked).
Decoded Run(const Decoder& decoder, const std::string& input, uint64_t outputSize, size_t piece = 0,
            const bool* cancel = nullptr, std::function<bool(size_t)> acceptBlock = nullptr);

class BitWriter {
public:
    // The low `n` bits of `value`, least significant first.
    void Put(uint32_t value, unsigned n);
    // A prefix code of `length` bits, most significant bit first.
    void PutCode(uint32_t code, unsigned length);
    void AlignToByte();
    std::string Bytes() const;

private:
    std::string bytes_;
    uint32_t acc_ = 0;
    unsigned count_ = 0;
};

struct RawMember {
    std::string name;
    uint16_t flag = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    std::string data;  // the compressed bytes as stored
};

// The members of a ZIP file through its central directory (no ZIP64, no
// data in front); empty when the file cannot be read that way.
std::vector<RawMember> ReadRawMembers(const std::string& path);

uint32_t Crc32(const std::string& data);

}  // namespace lorvane::codectest
