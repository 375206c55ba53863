// What every member decoder takes and answers. A decoder pulls compressed
// bytes (already deciphered) through `input` and pushes decoded bytes
// through `output`, in blocks of at most its buffer's size; it never holds
// more than its fixed buffers, whatever the data says.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace lorvane::archives::codecs {

// Fills up to `max` bytes; the number given, 0 once the input is used up.
using InputFn = std::function<size_t(uint8_t* buffer, size_t max)>;
// Takes `count` decoded bytes; false when they could not be written, which
// ends decoding.
using OutputFn = std::function<bool(const uint8_t* data, size_t count)>;

struct DecodeJob {
    InputFn input;
    OutputFn output;
    // The member's stated uncompressed size: decoding stops once it has been
    // produced, so no member grows past what its header says.
    uint64_t outputSize = 0;
    // Tested after every output block (the only place the caller's handlers
    // can run); may be null.
    const bool* cancel = nullptr;
};

enum class DecodeStatus {
    Done,           // the data ended properly or the stated size was reached
    Cancelled,      // *cancel was set
    InputEnded,     // the input ran out before the data's end
    BadData,        // the data broke the format's rules
    StackOverflow,  // unshrink only: a string longer than the code table
    OutputFailed,   // `output` answered false
};

// Hands one full block to the job's output, then tests the cancel flag.
// Done when decoding may go on, else why it must stop.
inline DecodeStatus DeliverBlock(const DecodeJob& job, const uint8_t* data, size_t count) {
    if (!job.output || !job.output(data, count)) return DecodeStatus::OutputFailed;
    if (job.cancel && *job.cancel) return DecodeStatus::Cancelled;
    return DecodeStatus::Done;
}

}  // namespace lorvane::archives::codecs
