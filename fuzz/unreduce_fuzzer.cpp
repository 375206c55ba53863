// The unreduce decoder; the parameter picks the compression factor 1 to 4.
#include <cstddef>
#include <cstdint>

#include "archives/codecs/unreduce.h"
#include "fuzz/support/codecjob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lorvane::fuzzsupport::CodecJob job(data, size);
    (void)lorvane::archives::codecs::Unreduce(job.job, 1 + job.Parameter() % 4);
    return 0;
}
