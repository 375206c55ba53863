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

}  // namespace

// Releases the inflater on every path out.
struct ZipMemberReader::Inflater {
    Inflater() { ok = inflateInit2(&z, -MAX_WBITS) == Z_OK; }
    ~Inflater() {
        if (ok) inflateEnd(&z);
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;
    z_stream z{};
    bool ok = false;
};

ZipMemberReader::ZipMemberReader(TZipArchive& zip, const TLocalFile& file) : zip_(zip), file_(file) {
    // A data descriptor leaves the local sizes 0; the central ones stand.
    // Sizes are only claims: nothing is read that the container does not
    // hold.
    const uint64_t stated = file.CompressedSize != 0 ? file.CompressedSize : file.CentralCompressedSize;
    const uint64_t size = zip.source_->Size();
    const uint64_t held = file.DataOffset < size ? size - file.DataOffset : 0;
    compressed_ = std::min(stated, held);
    if (file.CompressionMethod == 0) {
        expected_ = stated;
        // A stored member cut short cannot be whole.
        if (stated > held) inputEnded_ = true;
    } else {
        expected_ = file.UncompressedSize != 0 ? file.UncompressedSize : file.CentralUncompressedSize;
        inflater_ = std::make_unique<Inflater>();
        if (!inflater_->ok) throw EZipError("Error");
        input_.resize(static_cast<size_t>(std::min<uint64_t>(compressed_, kInputChunk)));
    }
    if (!file.LocalHeaderRead) ended_ = true;
}

ZipMemberReader::~ZipMemberReader() = default;

size_t ZipMemberReader::Read(char* buffer, size_t count) {
    if (ended_) return 0;
    const size_t n = inflater_ ? ReadDeflated(buffer, count) : ReadStored(buffer, count);
    if (n == 0) {
        Finish();
        return 0;
    }
    crc_ = static_cast<uint32_t>(crc32(crc_, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(n)));
    produced_ += n;
    zip_.bytesRead_ += n;
    if (zip_.bytesRead_ > zip_.MaxTotalSize)
        throw EZipError(Quoted("Archive members too large in all at", file_.FileName));
    return n;
}

size_t ZipMemberReader::ReadStored(char* buffer, size_t count) {
    if (inputEnded_ || consumed_ >= compressed_) return 0;
    const auto n = static_cast<size_t>(std::min<uint64_t>({compressed_ - consumed_, count, kInputChunk}));
    if (!zip_.source_->ReadAt(file_.DataOffset + consumed_, buffer, n)) {
        inputEnded_ = true;
        return 0;
    }
    consumed_ += n;
    return n;
}

size_t ZipMemberReader::ReadDeflated(char* buffer, size_t count) {
    z_stream& z = inflater_->z;
    std::array<char, 256> spare{};  // catches output beyond the expected size
    for (;;) {
        if (z.avail_in == 0 && !inputEnded_) {
            const auto n = static_cast<size_t>(std::min<uint64_t>(compressed_ - consumed_, kInputChunk));
            if (n == 0 || !zip_.source_->ReadAt(file_.DataOffset + consumed_, input_.data(), n)) {
                inputEnded_ = true;
            } else {
                consumed_ += n;
                z.next_in = reinterpret_cast<Bytef*>(input_.data());
                z.avail_in = static_cast<uInt>(n);
            }
        }
        const bool full = produced_ >= expected_;
        const auto room = static_cast<uInt>(
            full ? spare.size() : std::min<uint64_t>({expected_ - produced_, count, uint64_t{1} << 30}));
        z.next_out = reinterpret_cast<Bytef*>(full ? spare.data() : buffer);
        z.avail_out = room;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const uInt made = room - z.avail_out;
        if (full && made > 0) throw EZipError(Quoted("Member larger than its stated size:", file_.FileName));
        if (rc == Z_DATA_ERROR || rc == Z_MEM_ERROR || rc == Z_NEED_DICT || rc == Z_STREAM_ERROR)
            throw EZipError("Error");
        if (rc == Z_STREAM_END) inputEnded_ = true;
        if (made > 0) return made;
        // Nothing more can come: the input is used up and the inflater
        // made no progress.
        if (rc == Z_STREAM_END || (inputEnded_ && z.avail_in == 0)) return 0;
    }
}

void ZipMemberReader::Finish() {
    ended_ = true;
    // Short data can only pass the CRC of nothing.
    short_ = produced_ != expected_;
    const uint32_t crc = short_ ? 0 : crc_;
    if (crc != file_.Crc32 && crc != file_.CentralCrc32)
        throw EZipFileCRCError(Quoted("CRC Error in", file_.FileName));
}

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

std::unique_ptr<ZipMemberReader> TZipArchive::OpenMember(int index) {
    if (index < 0 || index >= Count()) throw EZipError("Index out of range.");
    const TLocalFile& f = files_[static_cast<size_t>(index)];
    if (f.CompressionMethod != 0 && f.CompressionMethod != 8 && f.LocalHeaderRead)
        throw EZipError(
            Quoted("Unsupported compression method " + std::to_string(f.CompressionMethod) + " in", f.FileName));
    return std::unique_ptr<ZipMemberReader>(new ZipMemberReader(*this, f));
}

std::string TZipArchive::GetData(int index) {
    std::unique_ptr<ZipMemberReader> member = OpenMember(index);
    if (member->ended_) return {};
    if (member->expected_ > MaxMemberSize)
        throw EZipError(Quoted("Member too large:", files_[static_cast<size_t>(index)].FileName));
    // The buffer grows with what the data really gives, so a header that
    // states a huge size costs nothing until the bytes arrive.
    std::string data(static_cast<size_t>(std::min<uint64_t>(member->expected_, kInputChunk)), '\0');
    size_t got = 0;
    char probe = 0;  // room to learn that the member ends where it should
    for (;;) {
        if (got == data.size() && got < member->expected_)
            data.resize(static_cast<size_t>(std::min<uint64_t>(member->expected_, data.size() * 2)));
        const bool room = got < data.size();
        const size_t n = member->Read(room ? data.data() + got : &probe, room ? data.size() - got : 1);
        if (n == 0) break;
        got += n;
    }
    data.resize(got);
    if (member->Short()) data.clear();
    return data;
}

}  // namespace documents
