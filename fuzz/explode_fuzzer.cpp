// The explode decoder; parameter bits 1 and 2 are the member's flag bits
// (8 KB dictionary, literal tree).
#include <cstddef>
#include <cstdint>

#include "archives/codecs/explode.h"
#include "fuzz/support/codecjob.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lorvane::fuzzsupport::CodecJob job(data, size);
    (void)lorvane::archives::codecs::Explode(job.job, static_cast<uint16_t>(job.Parameter() & 6));
    return 0;
}
