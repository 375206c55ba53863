// The unshrink decoder.
#include <cstddef>
#include <cstdint>

#include "archives/codecs/unshrink.h"
#include "fuzz/support/codecjob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::CodecJob job(data, size);
    (void)codec::Unshrink(job.job);
    return 0;
}
