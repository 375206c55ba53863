// The unshrink decoder.
#include <cstddef>
#include <cstdint>

#include "codecs/unshrink.h"
#include "support/codecjob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::CodecJob job(data, size);
    (void)codec::Unshrink(job.job);
    return 0;
}
