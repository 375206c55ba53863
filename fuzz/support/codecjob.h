// A decoder job over fuzz input: the first bytes give the member's stated
// size (and the decoder's parameter), the rest is the compressed data, fed
// in uneven pieces; the output goes to a counting sink that must never see
// more than the stated size.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "archives/codecs/codecio.h"

namespace lorvane::fuzzsupport {

class CodecJob {
public:
    // Stated sizes stay below this, so a run costs little time however the
    // data repeats.
    static constexpr uint64_t kMaxStated = 1u << 18;

    CodecJob(const uint8_t* data, size_t size) {
        uint32_t stated = 0;
        for (size_t i = 0; i < 3 && i < size; ++i) stated |= static_cast<uint32_t>(data[i]) << (8 * i);
        const size_t head = std::min<size_t>(size, 4);
        parameter_ = size >= 4 ? data[3] : 0;
        data_ = data + head;
        left_ = size - head;
        job.outputSize = stated % kMaxStated;
        job.input = [this](uint8_t* buffer, size_t max) {
            // Pieces of 1 to 4096 bytes, so block borders fall anywhere.
            size_t n = std::min({max, left_, static_cast<size_t>(1 + (piece_++ * 977) % 4096)});
            std::copy_n(data_, n, buffer);
            data_ += n;
            left_ -= n;
            return n;
        };
        job.output = [this](const uint8_t*, size_t count) {
            written_ += count;
            if (written_ > job.outputSize) __builtin_trap();
            return true;
        };
    }
    CodecJob(const CodecJob&) = delete;
    CodecJob& operator=(const CodecJob&) = delete;

    uint8_t Parameter() const { return parameter_; }
    uint64_t Written() const { return written_; }

    archives::codecs::DecodeJob job;

private:
    const uint8_t* data_ = nullptr;
    size_t left_ = 0;
    size_t piece_ = 0;
    uint8_t parameter_ = 0;
    uint64_t written_ = 0;
};

}  // namespace lorvane::fuzzsupport
