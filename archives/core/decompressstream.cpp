/*
 * Wraps zlib's inflate around a source stream. The constructor sets the allocator and an empty
 * input window, and the derived constructor sets up the engine with the given window bits. Each
 * Read then refills the input buffer from the source, deciphers it when asked and inflates it into
 * the caller's buffer. The source position is tracked so that other readers of the same file do
 * not disturb it.
 */
#include "archives/core/decompressstream.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace lorvane::archives {
namespace {

// calloc hands zlib zeroed blocks; the opaque pointer is not used.
voidpf ZeroAlloc(voidpf, uInt items, uInt size) { return std::calloc(items, size); }
void ZeroFree(voidpf, voidpf address) { std::free(address); }

}  // namespace

TCustomStream::TCustomStream(TStream32& source)
    : source_(source), sourcePosition_(source.Position()), inBuffer_(new uint8_t[kInBufferSize]) {
    zstream_.zalloc = ZeroAlloc;
    zstream_.zfree = ZeroFree;
    zstream_.opaque = nullptr;
    // An avail_in of 0 makes the first Read fetch input before it inflates.
    zstream_.next_in = inBuffer_.get();
    zstream_.avail_in = 0;
}

TCustomStream::~TCustomStream() = default;

TDecompressStream::TDecompressStream(TStream32& source, int windowBits) : TCustomStream(source) {
    EngineInit(windowBits);
}

TDecompressStream::~TDecompressStream() {
    if (zstream_.avail_in > 0) source_.Seek(-static_cast<int64_t>(zstream_.avail_in), soFromCurrent);
    EngineEnd();
}

int TDecompressStream::EngineInit(int windowBits) {
    const int r = inflateInit2(&zstream_, windowBits);
    engineReady_ = r == Z_OK;
    return r;
}

int TDecompressStream::EngineReset() {
    if (!engineReady_) return Z_STREAM_ERROR;
    // Clearing the end flag lets Read produce output again after a reset.
    endOfStream_ = false;
    return inflateReset(&zstream_);
}

int TDecompressStream::EngineEnd() {
    if (!engineReady_) return Z_OK;
    engineReady_ = false;
    return inflateEnd(&zstream_);
}

int TDecompressStream::Read(void* buffer, int count) {
    if (!engineReady_) return Z_STREAM_ERROR;
    // A request of 200000 bytes becomes 131070, so the input read below, which is sized by count,
    // always fits inBuffer_.
    count = std::clamp(count, 0, kInBufferSize);
    if (count == 0 || endOfStream_) return 0;
    zstream_.next_out = static_cast<Bytef*>(buffer);
    zstream_.avail_out = static_cast<uInt>(count);
    // Other readers of the same file may have moved it.
    if (source_.Position() != sourcePosition_) source_.Seek(sourcePosition_, soFromBeginning);
    while (zstream_.avail_out > 0) {
        if (zstream_.avail_in == 0) {
            const int got = source_.Read(inBuffer_.get(), count);
            zstream_.next_in = inBuffer_.get();
            zstream_.avail_in = static_cast<uInt>(std::max(got, 0));
            sourcePosition_ = source_.Position();
            // Each block is deciphered once, right after it is read and in file order, because the
            // cipher carries on from its state after the previous block.
            if (got > 0 && Encrypted && Cipher) Cipher->DecipherBuffer(inBuffer_.get(), static_cast<size_t>(got));
        }
        int r = inflate(&zstream_, Z_NO_FLUSH);
        if (r == Z_NEED_DICT) r = Z_DATA_ERROR;  // no preset dictionary is ever known
        if (r == Z_STREAM_END) {
            endOfStream_ = true;
            break;
        }
        if (r < 0) {
            // What came before the failure is still handed over; the next
            // call meets the failure again and reports it.
            const int produced = count - static_cast<int>(zstream_.avail_out);
            return produced > 0 ? produced : r;
        }
    }
    return count - static_cast<int>(zstream_.avail_out);
}

}  // namespace lorvane::archives
