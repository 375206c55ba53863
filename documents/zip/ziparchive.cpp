/*
 * Reads a ZIP container's central directory into TLocalFile entries and streams member bytes out
 * of it through ZipMemberReader. ReadDirectory finds the end record near the tail, walks the
 * central headers from the offset it gives, and pairs each one with its local header to learn
 * where the data starts. OpenMember builds a reader that copies stored data or inflates deflated
 * data in chunks, bounding input by what the source holds and output by the stated size, and
 * checking the CRC when the data ends. GetData drives one such reader into a growing string, and
 * every reader adds to the archive's bytesRead_, so MaxTotalSize bounds all reads since the last
 * load.
 */
#include "documents/zip/ziparchive.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

#include "platform/zipformat/ziprecords.h"

namespace lorvane::documents {
namespace {

using platform::zipformat::kCentralHeaderSize;
using platform::zipformat::kEndRecordSize;
using platform::zipformat::kLocalHeaderSize;
// The end record's comment length is a 16-bit field, so a comment after the record is at most this
// long.
constexpr uint64_t kMaxCommentSize = 0xFFFF;
// Compressed input is fed to the inflater in pieces of this size.
constexpr size_t kInputChunk = 64 * 1024;

// Lets ReadAt, which takes char*, fill a fixed byte array in place.
template <size_t N>
char* Chars(std::array<uint8_t, N>& bytes) {
    return reinterpret_cast<char*>(bytes.data());
}

// Folds only ASCII A to Z, so "Word.XML" equals "word.xml"; any byte at or above 0x80 must match
// exactly, so UTF-8 letters of different case do not match.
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

// Builds the error text: Quoted("CRC Error in", "a.xml") gives CRC Error in "a.xml". with the name
// in quotes.
std::string Quoted(const std::string& text, const std::string& name) { return text + " \"" + name + "\"."; }

// A size field that says the size is in the ZIP64 extended information
// field (extra block 0x0001).
constexpr uint32_t kZip64Mark = 0xFFFFFFFFu;
constexpr uint16_t kZip64ExtraId = 0x0001;

// Reads `width` bytes at `at` as an unsigned little-endian number, starting from the highest byte:
// bytes 34 12 with width 2 give 0x1234. The caller keeps at + width within the data.
uint64_t LittleEndian(std::string_view bytes, size_t at, size_t width) {
    uint64_t v = 0;
    for (size_t i = width; i-- > 0;) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
    return v;
}

// A central size, from the ZIP64 field when the header holds the mark. That
// field lists the uncompressed size, then the compressed size, each only
// when its header field holds the mark; the mark stays when it is not
// there.
uint64_t CentralSize(const TLocalFile& f, bool compressed) {
    const uint32_t field = compressed ? f.CentralCompressedSize : f.CentralUncompressedSize;
    if (field != kZip64Mark) return field;
    const std::string_view extra = f.CentralExtraField;
    // Walks the extra blocks, each a 2-byte id and a 2-byte length followed by that many body
    // bytes; a block whose length runs past the end of the field stops the walk, and the marked
    // field is returned.
    for (size_t at = 0; extra.size() - at >= 4;) {
        const auto id = static_cast<uint16_t>(LittleEndian(extra, at, 2));
        const auto length = static_cast<size_t>(LittleEndian(extra, at + 2, 2));
        const size_t body = at + 4;
        if (length > extra.size() - body) break;
        if (id == kZip64ExtraId) {
            // When both sizes are marked the uncompressed one comes first, so a 16-byte block with
            // both marks gives the compressed size from body + 8. A block too short for the wanted
            // slot leaves the mark.
            const size_t slot = compressed && f.CentralUncompressedSize == kZip64Mark ? 8 : 0;
            return slot + 8 <= length ? LittleEndian(extra, body + slot, 8) : field;
        }
        at = body + length;
    }
    return field;
}

// A member's size: the local header's, else the central one's. A data
// descriptor leaves the local sizes 0, a ZIP64 writer the mark (its local
// ZIP64 field repeats what the directory says).
uint64_t StatedSize(const TLocalFile& f, bool compressed) {
    const uint32_t local = compressed ? f.CompressedSize : f.UncompressedSize;
    // A local 0 and the mark both defer to the central directory, so a member written with a data
    // descriptor takes its compressed size from the central header, or from the ZIP64 field when
    // that header holds the mark.
    return local != 0 && local != kZip64Mark ? local : CentralSize(f, compressed);
}

// The end-of-directory record: the last signature whose comment length
// reaches exactly to the end of the data, else the last signature at all
// (some writers leave bytes after the comment). Found through a trailing
// comment of up to 65535 bytes.
bool FindEndRecord(ZipSource& src, platform::zipformat::EndRecord& record) {
    const uint64_t size = src.Size();
    if (size < kEndRecordSize) return false;
    // Only the last (record size + 65535) bytes can hold the record, so a larger file is read from
    // there alone and a smaller one is read whole.
    const uint64_t window = std::min<uint64_t>(size, kEndRecordSize + kMaxCommentSize);
    std::string tail(static_cast<size_t>(window), '\0');
    if (!src.ReadAt(size - window, tail.data(), tail.size())) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(tail.data());
    std::optional<platform::zipformat::EndRecord> fallback;
    // Scans backwards from the last offset where a whole record still fits down to 0, so the first
    // exact match found is the last one in the data, and the first signature met without a match,
    // kept as the fallback, is the last signature in the window.
    for (size_t pos = tail.size() - kEndRecordSize + 1; pos-- > 0;) {
        const platform::zipformat::EndRecord candidate =
            platform::zipformat::DecodeEndRecord(platform::zipformat::RecordBytes<kEndRecordSize>(bytes + pos));
        if (candidate.signature != platform::zipformat::kEndRecordSignature) continue;
        // A record with a 10-byte comment matches only when it starts the record size plus 10
        // bytes before the end of the window.
        if (pos + kEndRecordSize + candidate.commentLength == tail.size()) {
            record = candidate;
            return true;
        }
        if (!fallback) fallback = candidate;
    }
    if (!fallback) return false;
    record = *fallback;
    return true;
}

}  // namespace

// Releases the inflater on every path out.
struct ZipMemberReader::Inflater {
    // The negative window bits ask zlib for raw deflate data with no zlib header or trailer, as
    // ZIP members store it; `ok` records whether init succeeded, so the destructor frees only an
    // initialized stream.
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
    // Sizes are only claims: nothing is read that the container does not
    // hold.
    const uint64_t stated = StatedSize(file, true);
    // With a stated compressed size of 1000, data starting at 900 and a 1200-byte source, held is
    // 300, so at most 300 bytes are read; a stored member then expects 1000, ends at once, and
    // Finish finds it short.
    const uint64_t size = zip.source_->Size();
    const uint64_t held = file.DataOffset < size ? size - file.DataOffset : 0;
    compressed_ = std::min(stated, held);
    if (file.CompressionMethod == 0) {
        expected_ = stated;
        // A stored member cut short cannot be whole.
        if (stated > held) inputEnded_ = true;
    } else {
        // A deflated member's output is bounded by its stated uncompressed size; its input buffer
        // holds one chunk, or all the compressed data when that is smaller.
        expected_ = StatedSize(file, false);
        inflater_ = std::make_unique<Inflater>();
        if (!inflater_->ok) throw EZipError("Error");
        input_.resize(static_cast<size_t>(std::min<uint64_t>(compressed_, kInputChunk)));
    }
    // Without a local header DataOffset is unknown, so the reader starts ended and Read gives 0
    // without running Finish's CRC check.
    if (!file.LocalHeaderRead) ended_ = true;
}

ZipMemberReader::~ZipMemberReader() = default;

size_t ZipMemberReader::Read(char* buffer, size_t count) {
    // Once ended, Read returns 0 for good, so Finish and its CRC check run only once.
    if (ended_) return 0;
    const size_t n = inflater_ ? ReadDeflated(buffer, count) : ReadStored(buffer, count);
    // The first empty read ends the member, and Finish may raise EZipFileCRCError here instead of
    // returning 0.
    if (n == 0) {
        Finish();
        return 0;
    }
    crc_ = static_cast<uint32_t>(crc32(crc_, reinterpret_cast<const Bytef*>(buffer), static_cast<uInt>(n)));
    produced_ += n;
    // The archive-wide count grows before the limit test, so the read that passes MaxTotalSize
    // raises and TotalExceeded stays true until the next load; the bytes already copied into
    // `buffer` are not returned.
    zip_.bytesRead_ += n;
    if (zip_.bytesRead_ > zip_.MaxTotalSize)
        throw EZipTooLarge(Quoted("Archive members too large in all at", file_.FileName));
    return n;
}

size_t ZipMemberReader::ReadStored(char* buffer, size_t count) {
    // A stored member is copied straight into the caller's buffer, at most one chunk per call,
    // starting at the data offset plus what was already consumed; a failed source read ends the
    // input.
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
        // Refills the input buffer only once zlib has used all of it; an empty remainder or a
        // failed read marks the input ended instead of raising, so cut-off data shows up as a
        // short member.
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
        // Once the stated size is produced, output goes into `spare` instead of the caller's
        // buffer, so any further byte raises instead of being returned; otherwise room is capped
        // at 2^30 so it fits zlib's uInt count.
        const bool full = produced_ >= expected_;
        const auto room = static_cast<uInt>(
            full ? spare.size() : std::min<uint64_t>({expected_ - produced_, count, uint64_t{1} << 30}));
        z.next_out = reinterpret_cast<Bytef*>(full ? spare.data() : buffer);
        z.avail_out = room;
        const int rc = inflate(&z, Z_NO_FLUSH);
        const uInt made = room - z.avail_out;
        if (full && made > 0) throw EZipError(Quoted("Member larger than its stated size:", file_.FileName));
        // Other results, Z_BUF_ERROR among them, fall through to the output and end checks below.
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
    // A member stated as 100 bytes that yields 60 is checked with CRC 0, which passes only when a
    // stored CRC is 0; Short() then tells GetData to drop the bytes.
    const uint32_t crc = short_ ? 0 : crc_;
    // Either stored CRC is accepted, since a writer using a data descriptor may leave the local
    // one 0 and keep the real value in the central header.
    if (crc != file_.Crc32 && crc != file_.CentralCrc32) throw EZipFileCRCError(Quoted("CRC Error in", file_.FileName));
}

uint32_t ZipCrc32(std::string_view data) {
    // crc32 with a null buffer returns its initial value, 0, and the data is fed in pieces of at
    // most UINT_MAX bytes because zlib's length argument is a uInt.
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
    // Clearing first means a failed open leaves no members of the previous archive listed.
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
    // Each load starts from an empty list and a zero byte count, so MaxTotalSize bounds the reads
    // of this container alone; without an end record the archive has no members.
    files_.clear();
    bytesRead_ = 0;
    ZipSource& src = *source_;
    platform::zipformat::EndRecord end;
    if (!FindEndRecord(src, end)) return;
    // The entry count and the directory start come from the end record, and the loop stops at the
    // first read that fails, keeping the entries read so far.
    const uint16_t total = end.entriesTotal;
    uint64_t pos = end.directoryOffset;
    files_.reserve(total);
    for (uint32_t i = 0; i < total; ++i) {
        std::array<uint8_t, kCentralHeaderSize> h{};
        // Only the four signature bytes are read first; when they don't match, pos moves on by
        // four and one count of the loop is used up.
        if (!src.ReadAt(pos, Chars(h), 4)) break;
        if (platform::zipformat::DecodeCentralHeader(h).signature != platform::zipformat::kCentralHeaderSignature) {
            // Out of step: try the next four bytes as the following entry.
            pos += 4;
            continue;
        }
        if (!src.ReadAt(pos, Chars(h), h.size())) break;
        const platform::zipformat::CentralHeader c = platform::zipformat::DecodeCentralHeader(h);
        TLocalFile f;
        f.CentralFileHeaderSignature = c.signature;
        f.CentralVersionMadeBy = c.versionMadeBy;
        f.CentralVersionNeeded = c.versionNeeded;
        f.CentralBitFlag = c.flag;
        f.CentralCompressionMethod = c.method;
        f.CentralLastModTime = c.time;
        f.CentralLastModDate = c.date;
        f.CentralCrc32 = c.crc;
        f.CentralCompressedSize = c.compressedSize;
        f.CentralUncompressedSize = c.uncompressedSize;
        f.CentralFileCommentLength = c.commentLength;
        f.CentralDiskNumberStart = c.diskNumberStart;
        f.CentralInternalFileAttributes = c.internalAttributes;
        f.CentralExternalFileAttributes = c.externalAttributes;
        f.CentralRelativeOffsetOfLocalHeader = c.localHeaderOffset;
        // The name, extra field and comment follow the fixed header in that order, each of its
        // stated length, and pos moves past all three to the next header.
        pos += kCentralHeaderSize;
        f.CentralFileName.resize(c.nameLength);
        f.CentralExtraField.resize(c.extraLength);
        f.CentralFileComment.resize(c.commentLength);
        if (!src.ReadAt(pos, f.CentralFileName.data(), c.nameLength) ||
            !src.ReadAt(pos + c.nameLength, f.CentralExtraField.data(), c.extraLength) ||
            !src.ReadAt(pos + c.nameLength + c.extraLength, f.CentralFileComment.data(), c.commentLength)) {
            break;
        }
        pos += static_cast<uint64_t>(c.nameLength) + c.extraLength + c.commentLength;

        // The local header is sought at the offset the central one gives; a failed read decodes to
        // a zero signature, so the entry keeps empty local fields and LocalHeaderRead stays false.
        const uint64_t local = f.CentralRelativeOffsetOfLocalHeader;
        std::array<uint8_t, kLocalHeaderSize> l{};
        const platform::zipformat::LocalHeader lh = src.ReadAt(local, Chars(l), l.size())
                                                        ? platform::zipformat::DecodeLocalHeader(l)
                                                        : platform::zipformat::LocalHeader{};
        if (lh.signature == platform::zipformat::kLocalHeaderSignature) {
            std::string name(lh.nameLength, '\0');
            std::string extra(lh.extraLength, '\0');
            if (src.ReadAt(local + kLocalHeaderSize, name.data(), name.size()) &&
                src.ReadAt(local + kLocalHeaderSize + lh.nameLength, extra.data(), extra.size())) {
                f.LocalFileHeaderSignature = lh.signature;
                f.VersionNeeded = lh.versionNeeded;
                f.BitFlag = lh.flag;
                f.CompressionMethod = lh.method;
                f.LastModTime = lh.time;
                f.LastModDate = lh.date;
                f.Crc32 = lh.crc;
                f.CompressedSize = lh.compressedSize;
                f.UncompressedSize = lh.uncompressedSize;
                f.FileName = std::move(name);
                f.ExtraField = std::move(extra);
                // Data begins after the fixed local header plus the local name and extra lengths,
                // which may differ from the central ones: offset 0 with a 9-byte name and no extra
                // field gives kLocalHeaderSize + 9.
                f.DataOffset = local + kLocalHeaderSize + lh.nameLength + lh.extraLength;
                f.LocalHeaderRead = true;
            }
        }
        // Entries are kept even without a local header, so indexes follow directory order.
        files_.push_back(std::move(f));
    }
}

int TZipArchive::IndexOf(std::string_view name) const {
    for (size_t i = 0; i < files_.size(); ++i) {
        // Compares local-header names, so a member whose local header was not read has an empty
        // name here.
        if (EqualsAsciiCaseless(files_[i].FileName, name)) return static_cast<int>(i);
    }
    return -1;
}

std::string TZipArchive::GetDataByName(std::string_view name) {
    const int index = IndexOf(name);
    // A missing name yields an empty string, the same result as an empty member.
    return index < 0 ? std::string() : GetData(index);
}

std::unique_ptr<ZipMemberReader> TZipArchive::OpenMember(int index) {
    if (index < 0 || index >= Count()) throw EZipError("Index out of range.");
    const TLocalFile& f = files_[static_cast<size_t>(index)];
    // The method is checked only when the local header was read; 0 is stored and 8 is deflate. The
    // constructor is private, open only to the friend TZipArchive, so the reader is made with new
    // instead of make_unique.
    if (f.CompressionMethod != 0 && f.CompressionMethod != 8 && f.LocalHeaderRead)
        throw EZipError(
            Quoted("Unsupported compression method " + std::to_string(f.CompressionMethod) + " in", f.FileName));
    return std::unique_ptr<ZipMemberReader>(new ZipMemberReader(*this, f));
}

std::string TZipArchive::GetData(int index) {
    std::unique_ptr<ZipMemberReader> member = OpenMember(index);
    // A member without a local header gives an empty string.
    if (member->ended_) return {};
    // Checked before any read, so a huge stated size raises without inflating anything.
    if (member->expected_ > MaxMemberSize)
        throw EZipTooLarge(Quoted("Member too large:", files_[static_cast<size_t>(index)].FileName));
    // The buffer grows with what the data really gives, so a header that
    // states a huge size costs nothing until the bytes arrive.
    std::string data(static_cast<size_t>(std::min<uint64_t>(member->expected_, kInputChunk)), '\0');
    size_t got = 0;
    char probe = 0;  // room to learn that the member ends where it should
    for (;;) {
        // Doubles the buffer up to the stated size: a stated 100000 bytes starts at 65536 and then
        // grows to 100000.
        if (got == data.size() && got < member->expected_)
            data.resize(static_cast<size_t>(std::min<uint64_t>(member->expected_, data.size() * 2)));
        const bool room = got < data.size();
        // With the buffer full at the stated size, Read gets the one-byte probe so it can reach
        // the member's end and run Finish's CRC check; a deflated member that would give more
        // raises there.
        const size_t n = member->Read(room ? data.data() + got : &probe, room ? data.size() - got : 1);
        if (n == 0) break;
        got += n;
    }
    data.resize(got);
    // A short member's bytes are dropped even though its CRC test passed.
    if (member->Short()) data.clear();
    return data;
}

}  // namespace lorvane::documents
