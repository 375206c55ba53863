#include "zip/ziparchive.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

namespace documents {
namespace {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr uint64_t kMaxCommentSize = 0xFFFF;
// Compressed input is fed to the inflater in pieces of this size.
constexpr size_t kInputChunk = 64 * 1024;

uint16_t U16(const char* p) {
    return static_cast<uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
}

uint32_t U32(const char* p) {
    return static_cast<uint32_t>(U16(p)) | (static_cast<uint32_t>(U16(p + 2)) << 16);
}

bool EqualsAsciiCaseless(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto x = static_cast<unsigned char>(a[i]);
        auto y = static_cast<unsigned char>(b[i]);
        if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
        if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
        if (x != y) return false;
    }
    return true;
}

std::string Quoted(const std::string& text, const std::string& name) { return text + " \"" + name + "\"."; }

// The end-of-directory record: the last signature whose comment length
// reaches exactly to the end of the data, else the last signature at all
// (some writers leave bytes after the comment). Found through a trailing
// comment of up to 65535 bytes.
bool FindEndRecord(ZipSource& src, std::array<char, kEndRecordSize>& record) {
    const uint64_t size = src.Size();
    if (size < kEndRecordSize) return false;
    const uint64_t window = std::min<uint64_t>(size, kEndRecordSize + kMaxCommentSize);
    std::string tail(static_cast<size_t>(window), '\0');
    if (!src.ReadAt(size - window, tail.data(), tail.size())) return false;
    size_t fallback = std::string::npos;
    for (size_t pos = tail.size() - kEndRecordSize + 1; pos-- > 0;) {
        if (U32(tail.data() + pos) != kEndSignature) continue;
        const uint16_t commentLength = U16(tail.data() + pos + 20);
        if (pos + kEndRecordSize + commentLength == tail.size()) {
            std::copy_n(tail.data() + pos, kEndRecordSize, record.begin());
            return true;
        }
        if (fallback == std::string::npos) fallback = pos;
    }
    if (fallback == std::string::npos) return false;
    std::copy_n(tail.data() + fallback, kEndRecordSize, record.begin());
    return true;
}

// Releases the inflater on every path out.
class Inflater {
public:
    Inflater() { ok_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ok_) inflateEnd(&z_);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    bool ok() const { return ok_; }
    z_stream& z() { return z_; }

private:
    z_stream z_{};
    bool ok_ = false;
};

// Deflate cannot expand data by more than this factor (a 258-byte match
// costs at least two bits), so no more output space is taken up front than
// the compressed size allows, whatever a header claims.
constexpr uint64_t kMaxDeflateRatio = 1032;

// Inflates `compressed` bytes at `offset` straight into a buffer of the
// expected size. `overflow` tells that the data holds more than `expected`
// bytes; short data comes back shorter.
std::string Inflate(ZipSource& src, uint64_t offset, uint64_t compressed, uint64_t expected, bool& overflow,
                    bool& dataError) {
    overflow = false;
    dataError = false;
    std::string out;
    Inflater inf;
    if (!inf.ok()) {
        dataError = true;
        return out;
    }
    // The output grows with what the data really gives, so a header that
    // states a huge size costs nothing until the bytes arrive.
    const uint64_t limit = std::min(expected, compressed * kMaxDeflateRatio + 64);
    out.resize(static_cast<size_t>(std::min<uint64_t>(limit, std::max<uint64_t>(compressed * 4, 1u << 16))));
    z_stream& z = inf.z();
    std::string in(static_cast<size_t>(std::min<uint64_t>(compressed, kInputChunk)), '\0');
    std::array<char, 256> spare{};  // catches output beyond the expected size
    uint64_t consumed = 0;
    uint64_t produced = 0;
    bool inputEnded = false;
    for (;;) {
        if (z.avail_in == 0 && !inputEnded) {
            const auto n = static_cast<size_t>(std::min<uint64_t>(compressed - consumed, kInputChunk));
            if (n == 0 || !src.ReadAt(offset + consumed, in.data(), n)) {
                inputEnded = true;
            } else {
                consumed += n;
                z.next_in = reinterpret_cast<Bytef*>(in.data());
                z.avail_in = static_cast<uInt>(n);
            }
        }
        if (produced >= out.size() && out.size() < limit) {
            out.resize(static_cast<size_t>(std::min<uint64_t>(limit, static_cast<uint64_t>(out.size()) * 2)));
        }
        const bool full = produced >= out.size();
        char* target = full ? spare.data() : out.data() + produced;
        const auto room =
            static_cast<uInt>(full ? spare.size() : std::min<uint64_t>(out.size() - produced, 1u << 30));
        z.next_out = reinterpret_cast<Bytef*>(target);
        z.avail_out = room;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const uInt made = room - z.avail_out;
        if (full && made > 0) {
            overflow = true;
            return out;
        }
        produced += made;
        if (rc == Z_STREAM_END) break;
        if (rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_NEED_DICT || rc == Z_STREAM_ERROR) {
            dataError = true;
            return out;
        }
        // Nothing more can come: the input is used up and the inflater
        // made no progress.
        if (inputEnded && z.avail_in == 0 && made == 0) break;
    }
    out.resize(static_cast<size_t>(produced));
    return out;
}

}  // namespace

uint32_t ZipCrc32(std::string_view data) {
    uLong crc = crc32(0L, Z_NULL, 0);
    const char* p = data.data();
    size_t left = data.size();
    while (left > 0) {
        const auto n = static_cast<uInt>(std::min<size_t>(left, UINT_MAX));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(p), n);
        p += n;
        left -= n;
    }
    return static_cast<uint32_t>(crc);
}

void TZipArchive::LoadFromStream(std::istream& stream) {
    source_ = MakeStreamSource(stream);
    ReadDirectory();
}

void TZipArchive::LoadFromFile(const std::string& path) {
    files_.clear();
    source_ = MakeFileSource(path);
    if (!source_) throw EZipError("Cannot open file \"" + path + "\".");
    ReadDirectory();
}

void TZipArchive::LoadFromBytes(std::string bytes) {
    source_ = MakeMemorySource(std::move(bytes));
    ReadDirectory();
}

void TZipArchive::ReadDirectory() {
    files_.clear();
    bytesRead_ = 0;
    ZipSource& src = *source_;
    std::array<char, kEndRecordSize> end{};
    if (!FindEndRecord(src, end)) return;
    const uint16_t total = U16(end.data() + 10);
    uint64_t pos = U32(end.data() + 16);
    files_.reserve(total);
    for (uint32_t i = 0; i < total; ++i) {
        std::array<char, kCentralHeaderSize> h{};
        if (!src.ReadAt(pos, h.data(), 4)) break;
        if (U32(h.data()) != kCentralSignature) {
            // Out of step: try the next four bytes as the following entry.
            pos += 4;
            continue;
        }
        if (!src.ReadAt(pos, h.data(), h.size())) break;
        TLocalFile f;
        f.CentralFileHeaderSignature = kCentralSignature;
        f.CentralVersionMadeBy = U16(&h[4]);
        f.CentralVersionNeeded = U16(&h[6]);
        f.CentralBitFlag = U16(&h[8]);
        f.CentralCompressionMethod = U16(&h[10]);
        f.CentralLastModTime = U16(&h[12]);
        f.CentralLastModDate = U16(&h[14]);
        f.CentralCrc32 = U32(&h[16]);
        f.CentralCompressedSize = U32(&h[20]);
        f.CentralUncompressedSize = U32(&h[24]);
        const uint16_t nameLength = U16(&h[28]);
        const uint16_t extraLength = U16(&h[30]);
        f.CentralFileCommentLength = U16(&h[32]);
        f.CentralDiskNumberStart = U16(&h[34]);
        f.CentralInternalFileAttributes = U16(&h[36]);
        f.CentralExternalFileAttributes = U32(&h[38]);
        f.CentralRelativeOffsetOfLocalHeader = U32(&h[42]);
        pos += kCentralHeaderSize;
        f.CentralFileName.resize(nameLength);
        f.CentralExtraField.resize(extraLength);
        f.CentralFileComment.resize(f.CentralFileCommentLength);
        if (!src.ReadAt(pos, f.CentralFileName.data(), nameLength) ||
            !src.ReadAt(pos + nameLength, f.CentralExtraField.data(), extraLength) ||
            !src.ReadAt(pos + nameLength + extraLength, f.CentralFileComment.data(), f.CentralFileCommentLength)) {
            break;
        }
        pos += static_cast<uint64_t>(nameLength) + extraLength + f.CentralFileCommentLength;

        const uint64_t local = f.CentralRelativeOffsetOfLocalHeader;
        std::array<char, kLocalHeaderSize> l{};
        if (src.ReadAt(local, l.data(), l.size()) && U32(l.data()) == kLocalSignature) {
            const uint16_t localNameLength = U16(&l[26]);
            const uint16_t localExtraLength = U16(&l[28]);
            std::string name(localNameLength, '\0');
            std::string extra(localExtraLength, '\0');
            if (src.ReadAt(local + kLocalHeaderSize, name.data(), name.size()) &&
                src.ReadAt(local + kLocalHeaderSize + localNameLength, extra.data(), extra.size())) {
                f.LocalFileHeaderSignature = kLocalSignature;
                f.VersionNeeded = U16(&l[4]);
                f.BitFlag = U16(&l[6]);
                f.CompressionMethod = U16(&l[8]);
                f.LastModTime = U16(&l[10]);
                f.LastModDate = U16(&l[12]);
                f.Crc32 = U32(&l[14]);
                f.CompressedSize = U32(&l[18]);
                f.UncompressedSize = U32(&l[22]);
                f.FileName = std::move(name);
                f.ExtraField = std::move(extra);
                f.DataOffset = local + kLocalHeaderSize + localNameLength + localExtraLength;
                f.LocalHeaderRead = true;
            }
        }
        files_.push_back(std::move(f));
    }
}

int TZipArchive::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < files_.size(); ++i) {
        if (EqualsAsciiCaseless(files_[i].FileName, name)) return static_cast<int>(i);
    }
    return -1;
}

std::string TZipArchive::GetDataByName(std::string_view name) {
    const int index = IndexOf(name);
    return index < 0 ? std::string() : GetData(index);
}

std::string TZipArchive::GetData(int index) {
    if (index < 0 || index >= Count()) throw EZipError("Index out of range.");
    const TLocalFile& f = files_[static_cast<size_t>(index)];
    if (!f.LocalHeaderRead) return {};
    // A data descriptor leaves the local sizes 0; the central ones stand.
    const uint64_t compressed = f.CompressedSize != 0 ? f.CompressedSize : f.CentralCompressedSize;
    const uint64_t expected = f.UncompressedSize != 0 ? f.UncompressedSize : f.CentralUncompressedSize;
    const uint16_t method = f.CompressionMethod;

    // Sizes are only claims: no buffer is made for data the container
    // does not hold.
    const uint64_t held = f.DataOffset < source_->Size() ? source_->Size() - f.DataOffset : 0;

    std::string data;
    if (method == 0) {
        if (compressed > kMaxMemberSize) throw EZipError(Quoted("Member too large:", f.FileName));
        if (compressed <= held) {
            data.resize(static_cast<size_t>(compressed));
            if (!source_->ReadAt(f.DataOffset, data.data(), data.size())) data.clear();
        }
    } else if (method == 8) {
        if (expected > kMaxMemberSize) throw EZipError(Quoted("Member too large:", f.FileName));
        bool overflow = false;
        bool dataError = false;
        data = Inflate(*source_, f.DataOffset, std::min(compressed, held), expected, overflow, dataError);
        if (dataError) throw EZipError("Error");
        if (overflow) throw EZipError(Quoted("Member larger than its stated size:", f.FileName));
        // Short data is not the member: it can only pass a CRC of nothing.
        if (data.size() != expected) data.clear();
    } else {
        throw EZipError(Quoted("Unsupported compression method " + std::to_string(method) + " in", f.FileName));
    }
    const uint32_t crc = ZipCrc32(data);
    if (crc != f.Crc32 && crc != f.CentralCrc32) throw EZipFileCRCError(Quoted("CRC Error in", f.FileName));
    bytesRead_ += data.size();
    if (bytesRead_ > MaxTotalSize) throw EZipError(Quoted("Archive members too large in all at", f.FileName));
    return data;
}

}  // namespace documents
