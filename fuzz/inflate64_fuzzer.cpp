// The Deflate64 decoder, and its plain deflate variant (parameter bit 0),
// which must give what zlib gives for every stream zlib decodes whole.
#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "archives/codecs/inflate64.h"
#include "fuzz/support/codecjob.h"

namespace {

// zlib's output for a raw deflate stream; false unless the stream ends
// properly within `limit` bytes of output.
bool ZlibInflate(const uint8_t* data, size_t size, size_t limit, std::string& out) {
    z_stream z{};
    if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
    out.assign(limit + 1, '\0');
    z.next_in = const_cast<Bytef*>(data);
    z.avail_in = static_cast<uInt>(size);
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int rc = inflate(&z, Z_FINISH);
    out.resize(z.total_out);
    inflateEnd(&z);
    return rc == Z_STREAM_END && out.size() <= limit;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lorvane::fuzzsupport::CodecJob job(data, size);
    const bool plain = (job.Parameter() & 1) != 0;
    std::string ours;
    const auto sink = job.job.output;
    job.job.output = [&](const uint8_t* bytes, size_t count) {
        ours.append(reinterpret_cast<const char*>(bytes), count);
        return sink(bytes, count);
    };
    const lorvane::archives::codecs::DecodeStatus status =
        lorvane::archives::codecs::Inflate(job.job, plain ? lorvane::archives::codecs::InflateVariant::Deflate
                                                          : lorvane::archives::codecs::InflateVariant::Deflate64);
    if (plain && size > 4) {
        std::string theirs;
        if (ZlibInflate(data + 4, size - 4, job.job.outputSize, theirs) && theirs.size() == job.job.outputSize) {
            if (status != lorvane::archives::codecs::DecodeStatus::Done || ours != theirs) __builtin_trap();
        }
    }
    return 0;
}
