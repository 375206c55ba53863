#include "archives/zip/trailingsizes.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

#include "archives/core/bytes.h"
#include "archives/core/crc.h"
#include "archives/detect/zipheaders.h"
#include "platform/zipformat/ziprecords.h"

namespace lorvane::archives {

namespace {

constexpr int kBlock = 65536;
constexpr int kFirstRead = 4096;
// The longest descriptor: signature, CRC and two 64-bit sizes.
constexpr size_t kLongestDescriptor = 24;
// The shortest: CRC and two 32-bit sizes.
constexpr size_t kShortestDescriptor = 12;
// What must be seen after a descriptor to know what follows it.
constexpr size_t kSignatureSize = 4;

struct TForm {
    bool signature;
    bool wide;  // 64-bit sizes (a member with a ZIP64 field)
};
// In the order they are tried. An empty member's 64-bit descriptor also
// reads as a 32-bit one, so a member with a ZIP64 field tries those first.
constexpr std::array<TForm, 4> kNarrowFirst = {{{true, false}, {true, true}, {false, false}, {false, true}}};
constexpr std::array<TForm, 4> kWideFirst = {{{true, true}, {true, false}, {false, true}, {false, false}}};

const std::array<TForm, 4>& FormsFor(bool zip64Field) { return zip64Field ? kWideFirst : kNarrowFirst; }

constexpr size_t LengthOf(TForm form) { return (form.signature ? 8 : 4) + (form.wide ? 16 : 8); }

// Writes the low `size` bytes of `v` at `p`, low byte first; gives where
// they end.
uint8_t* PutLe(uint8_t* p, uint64_t v, size_t size) {
    for (size_t i = 0; i < size; ++i) *p++ = static_cast<uint8_t>(v >> (8 * i));
    return p;
}

struct TDescriptor {
    uint32_t crc = 0;
    uint64_t compressed = 0;
    uint64_t uncompressed = 0;
    size_t length = 0;
};

// The descriptor of `form` at `p` (`left` bytes there); nullopt when it is
// not whole or its signature is missing.
std::optional<TDescriptor> DescriptorAt(const uint8_t* p, size_t left, TForm form) {
    const size_t at = form.signature ? 8 : 4;
    TDescriptor d;
    d.length = LengthOf(form);
    if (left < d.length) return std::nullopt;
    if (form.signature && Le32(p) != platform::zipformat::kDataDescriptorSignature) return std::nullopt;
    d.crc = Le32(p + at - 4);
    d.compressed = form.wide ? Le64(p + at) : Le32(p + at);
    d.uncompressed = form.wide ? Le64(p + at + 8) : Le32(p + at + 4);
    return d;
}

// Whether the `left` bytes at `p`, the last ones of the file when `atEnd`,
// are what may follow a member: a record, or nothing at the end of the file,
// or a directory cut in its first bytes.
bool RecordOrEndAt(const uint8_t* p, size_t left, bool atEnd) {
    if (left < kSignatureSize) return atEnd && (left == 0 || BeginsDirectory(p, left));
    return NextRecordOf(Le32(p)) != TNextRecord::kOther;
}

// Whether the `left` bytes at `p` are fewer than a descriptor of some form
// with `crc` and the sizes given, and begin it.
bool BeginsDescriptor(const uint8_t* p, size_t left, uint32_t crc, uint64_t compressed, uint64_t uncompressed) {
    for (const TForm form : kNarrowFirst) {
        if (!form.wide && (compressed > 0xFFFFFFFFu || uncompressed > 0xFFFFFFFFu)) continue;
        std::array<uint8_t, kLongestDescriptor> whole{};
        uint8_t* w = whole.data();
        if (form.signature) w = PutLe(w, platform::zipformat::kDataDescriptorSignature, 4);
        w = PutLe(w, crc, 4);
        const size_t size = form.wide ? 8 : 4;
        w = PutLe(PutLe(w, compressed, size), uncompressed, size);
        if (left < static_cast<size_t>(w - whole.data()) && std::equal(p, p + left, whole.data())) return true;
    }
    return false;
}

TTrailingSizes Found(const TDescriptor& d) {
    TTrailingSizes t;
    t.end = TTrailingSizes::TEnd::kFound;
    t.crc = d.crc;
    t.compressed = d.compressed;
    t.uncompressed = d.uncompressed;
    t.descriptorSize = static_cast<uint32_t>(d.length);
    return t;
}

TTrailingSizes Ending(TTrailingSizes::TEnd end) {
    TTrailingSizes t;
    t.end = end;
    return t;
}

// Looks for the first descriptor after stored data that proves the data's
// end: its CRC and both sizes those of the bytes before it, worked out only
// up to a candidate.
TTrailingSizes ScanStored(TStream32& s, int64_t dataAt, const std::array<TForm, 4>& forms, uint64_t bound,
                          const std::function<bool()>& keepGoing) {
    if (s.Seek(dataAt, soFromBeginning) != dataAt) return Ending(TTrailingSizes::TEnd::kUnknown);
    // buf holds the file's bytes from bufAt on; the CRC register covers the
    // member's bytes before crcTo.
    std::vector<uint8_t> buf;
    int64_t bufAt = dataAt;
    int64_t crcTo = dataAt;
    uint32_t reg = 0xFFFFFFFFu;
    int64_t p = dataAt;
    bool eof = false;
    // A descriptor met where the data may end, damaged or not: the file is
    // not cut before the member's end, and what follows it may be lost.
    bool endMet = false;
    const auto crcUpTo = [&](int64_t to) {
        reg = UpdateCrc32Register(reg, buf.data() + (crcTo - bufAt), static_cast<size_t>(to - crcTo));
        crcTo = to;
    };
    for (;;) {
        if (!eof) {
            // Keep the bytes from p on and read the next block behind them.
            crcUpTo(p);
            buf.erase(buf.begin(), buf.begin() + (p - bufAt));
            bufAt = p;
            crcTo = p;
            const size_t kept = buf.size();
            buf.resize(kept + kBlock);
            const int got = s.ReadFully(buf.data() + kept, kBlock);
            buf.resize(kept + static_cast<size_t>(got > 0 ? got : 0));
            eof = got < kBlock;
            if (keepGoing && !keepGoing()) return Ending(TTrailingSizes::TEnd::kUnknown);
        }
        const int64_t bufEnd = bufAt + static_cast<int64_t>(buf.size());
        // While more is to come, a position is tested once a whole longest
        // descriptor and the signature after it may follow it.
        const int64_t last =
            bufEnd - static_cast<int64_t>(eof ? kShortestDescriptor : kLongestDescriptor + kSignatureSize);
        for (; p <= last; ++p) {
            const auto n = static_cast<uint64_t>(p - dataAt);
            if (n > bound) return Ending(TTrailingSizes::TEnd::kTooLarge);
            const uint8_t* q = buf.data() + (p - bufAt);
            // Every form has either its signature or the low 32 bits of the
            // compressed size at q + 4.
            if (Le32(q) != platform::zipformat::kDataDescriptorSignature && Le32(q + 4) != static_cast<uint32_t>(n))
                continue;
            const auto left = static_cast<size_t>(bufEnd - p);
            for (const TForm form : forms) {
                const std::optional<TDescriptor> d = DescriptorAt(q, left, form);
                if (!d || d->compressed != n) continue;
                // Read as 32-bit, the start of a 64-bit descriptor that the
                // file ends inside shows the compressed size's high half as
                // its uncompressed size: no end is met there.
                if (d->uncompressed == n || left >= LengthOf({form.signature, true})) endMet = true;
                if (d->uncompressed != n || !RecordOrEndAt(q + d->length, left - d->length, eof)) continue;
                crcUpTo(p);
                if (d->crc == ~reg) return Found(*d);
            }
        }
        if (eof) {
            // A read that failed ends the scan too; only the end of the
            // file cuts the member.
            const bool cut = !endMet && s.Size() == bufEnd;
            return Ending(cut ? TTrailingSizes::TEnd::kCut : TTrailingSizes::TEnd::kUnknown);
        }
    }
}

// The descriptor at the end of a deflate stream of `compressed` bytes that
// inflated to `inflated` bytes with CRC `crc`, read from the `left` bytes
// at `p` (the last ones of the file when `atEnd`). Its sizes must be those
// inflated; one that also has their CRC and a record or the end of the file
// after it proves the end, and otherwise the first whose sizes match is
// taken, its CRC being tested when the member is extracted, as with a
// directory.
TTrailingSizes AtStreamEnd(const uint8_t* p, size_t left, bool atEnd, const std::array<TForm, 4>& forms,
                           uint64_t compressed, uint64_t inflated, uint32_t crc) {
    std::optional<TDescriptor> sizesMatch;
    for (const TForm form : forms) {
        const std::optional<TDescriptor> d = DescriptorAt(p, left, form);
        if (!d || d->compressed != compressed || d->uncompressed != inflated) continue;
        if (d->crc == crc && RecordOrEndAt(p + d->length, left - d->length, atEnd)) return Found(*d);
        if (!sizesMatch) sizesMatch = d;
    }
    return sizesMatch ? Found(*sizesMatch) : Ending(TTrailingSizes::TEnd::kUnknown);
}

}  // namespace

bool BeginsDirectory(const uint8_t* bytes, size_t count) {
    if (count == 0 || count >= kSignatureSize) return false;
    for (const uint32_t signature :
         {platform::zipformat::kCentralHeaderSignature, platform::zipformat::kEndRecordSignature,
          platform::zipformat::kZip64EndSignature}) {
        uint8_t whole[kSignatureSize];
        PutLe(whole, signature, kSignatureSize);
        std::copy_n(bytes, count, whole);
        if (NextRecordOf(Le32(whole)) == TNextRecord::kDirectory) return true;
    }
    return false;
}

TNextRecord NextRecordOf(uint32_t signature) {
    bool enciphered = false;
    if (ClassifyZipSignature(signature, THeaderType::htLocal, enciphered) == THeaderType::htLocal)
        return TNextRecord::kLocalHeader;
    if (ClassifyZipSignature(signature, THeaderType::htCentral, enciphered) == THeaderType::htCentral ||
        ClassifyZipSignature(signature, THeaderType::htEnding, enciphered) == THeaderType::htEnding ||
        signature == platform::zipformat::kZip64EndSignature ||
        signature == platform::zipformat::kZip64LocatorSignature)
        return TNextRecord::kDirectory;
    return TNextRecord::kOther;
}

struct TTrailingSizesFinder::TInflater {
    z_stream z{};
    bool ready = false;
    std::vector<uint8_t> in = std::vector<uint8_t>(kBlock);
    std::vector<uint8_t> out = std::vector<uint8_t>(kBlock);

    TInflater() { ready = inflateInit2(&z, -15) == Z_OK; }
    ~TInflater() {
        if (ready) inflateEnd(&z);
    }
    TInflater(const TInflater&) = delete;
    TInflater& operator=(const TInflater&) = delete;
};

TTrailingSizesFinder::TTrailingSizesFinder() : inflater_(std::make_unique<TInflater>()) {}
TTrailingSizesFinder::~TTrailingSizesFinder() = default;

TTrailingSizes TTrailingSizesFinder::Find(TStream32& stream, int64_t dataAt, uint32_t method, bool zip64Field,
                                          const TTrailingBounds& bounds, const std::function<bool()>& keepGoing) {
    if (method == 0) return ScanStored(stream, dataAt, FormsFor(zip64Field), bounds.stored, keepGoing);
    if (method == 8) return InflateToEnd(stream, dataAt, zip64Field, bounds.inflated, keepGoing);
    return Ending(TTrailingSizes::TEnd::kUnknown);
}

// Deflated data ends where its stream ends, which only inflating it tells:
// text in a stored block may hold any descriptor and record after it.
TTrailingSizes TTrailingSizesFinder::InflateToEnd(TStream32& s, int64_t dataAt, bool zip64Field, uint64_t bound,
                                                  const std::function<bool()>& keepGoing) {
    TInflater& f = *inflater_;
    z_stream& z = f.z;
    if (!f.ready || inflateReset(&z) != Z_OK || s.Seek(dataAt, soFromBeginning) != dataAt)
        return Ending(TTrailingSizes::TEnd::kUnknown);
    z.avail_in = 0;
    uint64_t fed = 0;
    uint64_t inflated = 0;
    uint32_t reg = 0xFFFFFFFFu;
    // Most members are small: the first read is too.
    int want = kFirstRead;
    for (;;) {
        if (z.avail_in == 0) {
            const int got = s.ReadFully(f.in.data(), want);
            // Cut off before the stream ends, unless a read failed.
            if (got <= 0) {
                const bool cut = s.Size() == dataAt + static_cast<int64_t>(fed);
                return Ending(cut ? TTrailingSizes::TEnd::kCut : TTrailingSizes::TEnd::kUnknown);
            }
            z.next_in = f.in.data();
            z.avail_in = static_cast<uInt>(got);
            fed += static_cast<uint64_t>(got);
            want = std::min(want * 2, kBlock);
        }
        z.next_out = f.out.data();
        z.avail_out = static_cast<uInt>(f.out.size());
        const int ret = inflate(&z, Z_NO_FLUSH);
        const size_t n = f.out.size() - z.avail_out;
        reg = UpdateCrc32Register(reg, f.out.data(), n);
        inflated += n;
        if (inflated > bound) {
            TTrailingSizes t = Ending(TTrailingSizes::TEnd::kTooLarge);
            t.inflated = inflated;
            return t;
        }
        if (ret == Z_STREAM_END) break;
        // Damaged data (a dictionary is never known either).
        if (ret != Z_OK && ret != Z_BUF_ERROR) return Ending(TTrailingSizes::TEnd::kUnknown);
        if (keepGoing && !keepGoing()) return Ending(TTrailingSizes::TEnd::kUnknown);
    }
    // What follows the stream: the rest of the last block read, then the
    // file from where that block ended.
    std::array<uint8_t, kLongestDescriptor + kSignatureSize> bytes{};
    size_t left = std::min<size_t>(z.avail_in, bytes.size());
    std::copy_n(z.next_in, left, bytes.data());
    if (left < bytes.size()) {
        const int got = s.ReadFully(bytes.data() + left, static_cast<int>(bytes.size() - left));
        left += got > 0 ? static_cast<size_t>(got) : 0;
    }
    const uint64_t compressed = fed - z.avail_in;
    TTrailingSizes t =
        AtStreamEnd(bytes.data(), left, left < bytes.size(), FormsFor(zip64Field), compressed, inflated, ~reg);
    // The file ends inside what can only be the start of the stream's
    // descriptor: nothing follows the member.
    if (t.end == TTrailingSizes::TEnd::kUnknown && BeginsDescriptor(bytes.data(), left, ~reg, compressed, inflated) &&
        s.Size() == dataAt + static_cast<int64_t>(compressed + left))
        t.end = TTrailingSizes::TEnd::kCut;
    t.inflated = inflated;
    return t;
}

std::optional<uint32_t> RepeatedDescriptorAt(TStream32& stream, int64_t at, uint32_t crc, uint64_t compressed,
                                             uint64_t uncompressed, bool zip64Field) {
    std::array<uint8_t, kLongestDescriptor + kSignatureSize> bytes{};
    if (stream.Seek(at, soFromBeginning) != at) return std::nullopt;
    const int got = stream.ReadFully(bytes.data(), static_cast<int>(bytes.size()));
    const size_t left = got > 0 ? static_cast<size_t>(got) : 0;
    // Fewer bytes than asked for: the file ends within them.
    const bool atEnd = left < bytes.size();
    for (const TForm form : FormsFor(zip64Field)) {
        const std::optional<TDescriptor> d = DescriptorAt(bytes.data(), left, form);
        if (d && d->crc == crc && d->compressed == compressed && d->uncompressed == uncompressed &&
            RecordOrEndAt(bytes.data() + d->length, left - d->length, atEnd))
            return static_cast<uint32_t>(d->length);
    }
    return std::nullopt;
}

}  // namespace lorvane::archives
