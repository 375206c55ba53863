/*
 * Runs a decoder over an in-memory string through the input and output callbacks of a DecodeJob,
 * and records the decoder's status, its output and the size of each output call. BitWriter builds
 * hand-made bit streams least significant bit first, with prefix codes written most significant
 * bit first. ReadRawMembers goes from the ZIP end record to the central directory and then to each
 * local header to return every member's stored compressed bytes. Crc32 gives zlib's checksum of a
 * string, to compare with a member's recorded crc.
 */
#include "tests/archives/codecs/codectest.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "platform/zipformat/ziprecords.h"
#include "tests/support/testsupport.h"

namespace lorvane::codectest {

Decoded Run(const Decoder& decoder, const std::string& input, uint64_t outputSize, size_t piece, const bool* cancel,
            std::function<bool(size_t)> acceptBlock) {
    Decoded result;
    size_t pos = 0;
    archives::codecs::DecodeJob job;
    // Hands over at most `max` bytes, at most the bytes left, and at most `piece` when it is set.
    // With 10 input bytes and piece 4 the calls return 4, 4, 2 and then 0 once the input is used
    // up.
    job.input = [&](uint8_t* buffer, size_t max) {
        size_t n = std::min(max, input.size() - pos);
        if (piece > 0) n = std::min(n, piece);
        std::memcpy(buffer, input.data() + pos, n);
        pos += n;
        return n;
    };
    // The block size is recorded before acceptBlock is asked, so a refused block still counts in
    // `blocks` but adds nothing to `data`. acceptBlock gets the 1-based number of the block.
    job.output = [&](const uint8_t* data, size_t count) {
        result.blocks.push_back(count);
        if (acceptBlock && !acceptBlock(result.blocks.size())) return false;
        result.data.append(reinterpret_cast<const char*>(data), count);
        return true;
    };
    job.outputSize = outputSize;
    job.cancel = cancel;
    result.status = decoder(job);
    return result;
}

// Bits go into acc_ from its low end and a byte is pushed each time eight have gathered.
// Put(0b101, 3) on a fresh writer leaves acc_ == 5 and count_ == 3.
void BitWriter::Put(uint32_t value, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        acc_ |= ((value >> i) & 1u) << count_;
        if (++count_ == 8) {
            bytes_.push_back(static_cast<char>(acc_));
            acc_ = 0;
            count_ = 0;
        }
    }
}

void BitWriter::PutCode(uint32_t code, unsigned length) {
    // Sends the code one bit at a time from its top bit, so PutCode(0b110, 3) puts 1, 1, 0.
    for (unsigned i = length; i-- > 0;) Put((code >> i) & 1u, 1);
}

void BitWriter::AlignToByte() {
    // Pads the partial byte with zero bits; if the writer is already on a byte boundary it adds
    // nothing.
    if (count_ > 0) Put(0, 8 - count_);
}

std::string BitWriter::Bytes() const {
    std::string out = bytes_;
    // A partial byte is included with its unused high bits at zero, and the writer's state is not
    // changed.
    if (count_ > 0) out.push_back(static_cast<char>(acc_));
    return out;
}

namespace {

// Reads a little-endian value without a bounds check, so callers must make sure `at + 4` is within
// the string.
uint32_t Le32(const std::string& s, size_t at) {
    return static_cast<uint8_t>(s[at]) | (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 1])) << 8) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 2])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(s[at + 3])) << 24);
}

}  // namespace

std::vector<RawMember> ReadRawMembers(const std::string& path) {
    using namespace platform::zipformat;
    const std::string zip = testsupport::ReadFile(path);
    std::vector<RawMember> members;
    if (zip.size() < kEndRecordSize) return members;
    size_t end = zip.size() - kEndRecordSize;
    while (end > 0 && Le32(zip, end) != kEndRecordSignature) --end;
    if (Le32(zip, end) != kEndRecordSignature) return members;
    const EndRecord record = DecodeEndRecord(RecordBytes<kEndRecordSize>(zip.data() + end));
    size_t at = static_cast<size_t>(record.directoryOffset);
    // Stops at the recorded entry count, at a header that would run past the file, or at a header
    // without the central signature.
    for (uint16_t i = 0;
         i < record.entriesTotal && at + kCentralHeaderSize <= zip.size() && Le32(zip, at) == kCentralHeaderSignature;
         ++i) {
        const CentralHeader c = DecodeCentralHeader(RecordBytes<kCentralHeaderSize>(zip.data() + at));
        RawMember m;
        m.flag = c.flag;
        m.method = c.method;
        m.crc = c.crc;
        m.compressedSize = c.compressedSize;
        m.uncompressedSize = c.uncompressedSize;
        // The next central header follows this one's variable-length name, extra field and
        // comment.
        const size_t next = at + kCentralHeaderSize + c.nameLength + c.extraLength + c.commentLength;
        m.name = zip.substr(at + kCentralHeaderSize, c.nameLength);
        const size_t local = c.localHeaderOffset;
        // A bad local header or data offset ends the walk, and the members read so far are
        // returned.
        if (local + kLocalHeaderSize > zip.size()) break;
        const LocalHeader l = DecodeLocalHeader(RecordBytes<kLocalHeaderSize>(zip.data() + local));
        const size_t data = local + kLocalHeaderSize + l.nameLength + l.extraLength;
        if (data + m.compressedSize > zip.size()) break;
        m.data = zip.substr(data, m.compressedSize);
        members.push_back(std::move(m));
        at = next;
    }
    return members;
}

uint32_t Crc32(const std::string& data) {
    // zlib's crc32 seeded with 0 gives the standard checksum of the whole string.
    return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

}  // namespace lorvane::codectest
