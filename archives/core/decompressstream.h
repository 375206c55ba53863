// A read-only stream that inflates deflate data out of another stream on the
// fly (ZIP members stored with method 8), optionally deciphering each block
// of input with the reading component's PKWARE cipher first.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <memory>

#include "archives/core/streams.h"
#include "archives/core/zipcipher.h"

namespace lorvane::archives {

// Base of a stream that decodes another one. `Source` is not owned and must
// outlive this stream.
class TCustomStream : public TStream32 {
public:
    // Compressed input is read into a buffer of this many bytes; one Read
    // asks for at most this much output.
    static constexpr int kInBufferSize = 131070;

    explicit TCustomStream(TStream32& source);
    ~TCustomStream() override;

    TStream32& Source() { return source_; }
    int64_t SourcePosition() const { return sourcePosition_; }
    int64_t Seek(int64_t, int) override { return -1; }

protected:
    TStream32& source_;
    int64_t sourcePosition_;
    z_stream zstream_{};
    std::unique_ptr<uint8_t[]> inBuffer_;
};

class TDecompressStream : public TCustomStream {
public:
    // windowBits as zlib takes it; negative means raw deflate without the
    // zlib wrapper (ZIP members use -15). A failed engine set-up makes every
    // Read answer Z_STREAM_ERROR.
    TDecompressStream(TStream32& source, int windowBits);
    // Moves Source back by the input still unconsumed, so it stands right
    // after the compressed data the engine used.
    ~TDecompressStream() override;

    // Decipher every block read from Source (bit 0 of a member's flags) with
    // Cipher, which continues from the member's password check. Not owned.
    bool Encrypted = false;
    TZipCipher* Cipher = nullptr;
    bool EndOfStream() const { return endOfStream_; }

    // Inflates up to `count` bytes (at most kInBufferSize) into `buffer` and
    // answers how many came: fewer than asked only at the end of the deflate
    // data or of the input. A corrupt stream answers zlib's negative code
    // once nothing more can be produced, as does input that ends early
    // (Z_BUF_ERROR, -5).
    int Read(void* buffer, int count) override;
    int Write(const void*, int) override { return -1; }
    int64_t Size() override { return -1; }

    virtual int EngineReset();
    virtual int EngineEnd();
    virtual int EngineInit(int windowBits);

private:
    bool engineReady_ = false;
    bool endOfStream_ = false;
};

}  // namespace lorvane::archives
