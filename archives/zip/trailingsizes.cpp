#include "archives/zip/trailingsizes.h"

#include <zlib.h>

#include <array>
#include <vector>

#include "archives/core/bytes.h"
#include "archives/core/crc.h"
#include "platform/zipformat/ziprecords.h"

namespace lorvane::archives {

namespace {

constexpr int kBlock = 65536;
// The longest descriptor: signature, CRC and two 64-bit sizes.
constexpr size_t kLongestDescriptor = 24;
// The shortest: CRC and two 32-bit sizes.
constexpr size_t kShortestDescriptor = 12;

struct TForm {
    bool signature;
    bool wide;  // 64-bit sizes (a member with a ZIP64 field)
};
// In the order they are tried. An empty member's 64-bit descriptor also
// reads as a 32-bit one, so a member with a ZIP64 field tries those first.
constexpr std::array<TForm, 4> kNarrowFirst = {{{true, false}, {true, true}, {false, false}, {false, true}}};
constexpr std::array<TForm, 4> kWideFirst = {{{true, true}, {true, false}, {false, true}, {false, false}}};

// The length of a descriptor of `form` at `p` (`left` bytes there) whose
// sizes are `compressed` and `uncompressed`; 0 when its bytes say otherwise.
size_t SizesMatch(const uint8_t* p, size_t left, TForm form, uint64_t compressed, uint64_t uncompressed) {
    const size_t at = form.signature ? 8 : 4;
    const size_t length = at + (form.wide ? 16 : 8);
    if (left < length) return 0;
    if (form.signature && Le32(p) != platform::zipformat::kDataDescriptorSignature) return 0;
    if (form.wide) return Le64(p + at) == compressed && Le64(p + at + 8) == uncompressed ? length : 0;
    if (compressed > 0xFFFFFFFFu || uncompressed > 0xFFFFFFFFu) return 0;
    return Le32(p + at) == compressed && Le32(p + at + 4) == uncompressed ? length : 0;
}

uint32_t CrcOf(const uint8_t* descriptor, TForm form) { return Le32(descriptor + (form.signature ? 4 : 0)); }

TTrailingSizes Found(uint32_t crc, uint64_t compressed, uint64_t uncompressed, size_t descriptorSize) {
    TTrailingSizes t;
    t.end = TTrailingSizes::TEnd::kFound;
    t.crc = crc;
    t.compressed = compressed;
    t.uncompressed = uncompressed;
    t.descriptorSize = static_cast<uint32_t>(descriptorSize);
    return t;
}

TTrailingSizes Ending(TTrailingSizes::TEnd end) {
    TTrailingSizes t;
    t.end = end;
    return t;
}

TTrailingSizes AfterDeflate(TStream32& s, int64_t dataAt, const std::array<TForm, 4>& forms, uint64_t bound,
                            const std::function<bool()>& keepGoing) {
    z_stream z{};
    if (inflateInit2(&z, -15) != Z_OK) return Ending(TTrailingSizes::TEnd::kUnknown);
    std::vector<uint8_t> in(kBlock);
    std::vector<uint8_t> out(kBlock);
    uint64_t fed = 0;
    uint64_t produced = 0;
    TTrailingSizes::TEnd end = TTrailingSizes::TEnd::kUnknown;
    bool ended = false;
    if (s.Seek(dataAt, soFromBeginning) == dataAt) {
        for (;;) {
            if (z.avail_in == 0) {
                const int got = s.ReadFully(in.data(), kBlock);
                if (got <= 0) break;  // the data is cut off
                z.next_in = in.data();
                z.avail_in = static_cast<uInt>(got);
                fed += static_cast<uint64_t>(got);
            }
            z.next_out = out.data();
            z.avail_out = kBlock;
            const int ret = inflate(&z, Z_NO_FLUSH);
            produced += kBlock - z.avail_out;
            if (ret == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (ret != Z_OK && ret != Z_BUF_ERROR) break;  // no deflate data
            if (produced > bound || fed - z.avail_in > bound) {
                end = TTrailingSizes::TEnd::kTooLarge;
                break;
            }
            if (keepGoing && !keepGoing()) break;
        }
    }
    const uint64_t compressed = fed - z.avail_in;
    inflateEnd(&z);
    if (!ended) return Ending(end);

    std::array<uint8_t, kLongestDescriptor> d{};
    const int64_t at = dataAt + static_cast<int64_t>(compressed);
    if (s.Seek(at, soFromBeginning) != at) return Ending(TTrailingSizes::TEnd::kUnknown);
    const int got = s.ReadFully(d.data(), static_cast<int>(d.size()));
    const size_t left = got > 0 ? static_cast<size_t>(got) : 0;
    for (const TForm form : forms) {
        if (const size_t length = SizesMatch(d.data(), left, form, compressed, produced))
            return Found(CrcOf(d.data(), form), compressed, produced, length);
    }
    return Ending(TTrailingSizes::TEnd::kUnknown);
}

TTrailingSizes AfterStored(TStream32& s, int64_t dataAt, const std::array<TForm, 4>& forms, uint64_t bound,
                           const std::function<bool()>& keepGoing) {
    if (s.Seek(dataAt, soFromBeginning) != dataAt) return Ending(TTrailingSizes::TEnd::kUnknown);
    // buf holds the file's bytes from bufAt on; the CRC register covers the
    // member's bytes before crcTo, and is brought up only to a candidate.
    std::vector<uint8_t> buf;
    int64_t bufAt = dataAt;
    int64_t crcTo = dataAt;
    uint32_t reg = 0xFFFFFFFFu;
    int64_t p = dataAt;
    bool eof = false;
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
            const size_t kept = buf.size();
            buf.resize(kept + kBlock);
            const int got = s.ReadFully(buf.data() + kept, kBlock);
            buf.resize(kept + static_cast<size_t>(got > 0 ? got : 0));
            eof = got < kBlock;
            if (keepGoing && !keepGoing()) return Ending(TTrailingSizes::TEnd::kUnknown);
        }
        const int64_t bufEnd = bufAt + static_cast<int64_t>(buf.size());
        // While more is to come, a position is tested once a whole longest
        // descriptor may follow it.
        const int64_t last = bufEnd - static_cast<int64_t>(eof ? kShortestDescriptor : kLongestDescriptor);
        for (; p <= last; ++p) {
            const auto n = static_cast<uint64_t>(p - dataAt);
            if (n > bound) return Ending(TTrailingSizes::TEnd::kTooLarge);
            const uint8_t* q = buf.data() + (p - bufAt);
            // Every form has either its signature or the low 32 bits of the
            // size at q + 4.
            if (Le32(q) != platform::zipformat::kDataDescriptorSignature && Le32(q + 4) != static_cast<uint32_t>(n))
                continue;
            const auto left = static_cast<size_t>(bufEnd - p);
            for (const TForm form : forms) {
                const size_t length = SizesMatch(q, left, form, n, n);
                if (length == 0) continue;
                crcUpTo(p);
                if (CrcOf(q, form) == ~reg) return Found(~reg, n, n, length);
            }
        }
        if (eof) return Ending(TTrailingSizes::TEnd::kUnknown);
    }
}

}  // namespace

TTrailingSizes FindTrailingSizes(TStream32& stream, int64_t dataAt, uint32_t method, bool zip64Field, uint64_t bound,
                                 const std::function<bool()>& keepGoing) {
    const std::array<TForm, 4>& forms = zip64Field ? kWideFirst : kNarrowFirst;
    if (method == 8) return AfterDeflate(stream, dataAt, forms, bound, keepGoing);
    if (method == 0) return AfterStored(stream, dataAt, forms, bound, keepGoing);
    return Ending(TTrailingSizes::TEnd::kUnknown);
}

}  // namespace lorvane::archives
