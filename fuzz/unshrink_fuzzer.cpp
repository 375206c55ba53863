// The unshrink decoder.
#include <cstddef>
#include <cstdint>

#include "archives/codecs/unshrink.h"
#include "fuzz/support/codecjob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Unshrink's result is ignored; a run fails only by crashing or writing past the stated size.
    lorvane::fuzzsupport::CodecJob job(data, size);
    (void)lorvane::archives::codecs::Unshrink(job.job);
    return 0;
}
