// The compressed data of one member as a stream of its own: reads stop at
// the member's compressed size, and in a split set the data goes on at the
// start of the next volume when the current one ends (through the
// component's volume request, which may fail and end the member).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "archives/core/streams.h"

namespace lorvane::archives {

class TMemberInput : public TStream32 {
public:
    // Opens the next volume into `archive`; false when there is none.
    using NextVolumeFn = std::function<bool(std::unique_ptr<TStream32>& archive)>;

    TMemberInput(std::unique_ptr<TStream32>& archive, uint64_t size, NextVolumeFn nextVolume = nullptr)
        : archive_(archive), left_(size), nextVolume_(std::move(nextVolume)) {}

    int Read(void* buffer, int count) override;
    int Write(const void*, int) override { return 0; }
    // Moves within the current volume (a decompressing stream gives back
    // what it read ahead); the count of bytes left follows the move.
    int64_t Seek(int64_t offset, int origin) override;
    int64_t Size() override { return -1; }

    uint64_t Left() const { return left_; }

private:
    std::unique_ptr<TStream32>& archive_;
    uint64_t left_;
    NextVolumeFn nextVolume_;
};

}  // namespace lorvane::archives
