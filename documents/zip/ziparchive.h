// The ZIP member reader of the document and spreadsheet readers: the
// container's directory is read once, members are looked up by their
// local-header names (ASCII letters caseless) and read on demand.
//
// Limits: stored members are copied and deflated ones inflated; any other
// method, an encrypted member that does not inflate, bad data or a CRC
// mismatch raises. A member read whole may not exceed MaxMemberSize, so a
// ZIP bomb costs at most that much memory; a member read in pieces
// (OpenMember) costs only the pieces. All members read from one archive
// together may not exceed MaxTotalSize, so a container that asks for the
// same large member again and again ends. Sizes held in ZIP64 fields are
// taken from the central directory; no ZIP64 end record, no split archives.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "documents/zip/zipsource.h"

namespace lorvane::documents {

class EZipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A member above MaxMemberSize, or members beyond MaxTotalSize in all: the
// reader's own bounds, not a fault of the data, so a caller may keep what
// it read before as read up to a size limit.
class EZipTooLarge : public EZipError {
public:
    using EZipError::EZipError;
};

// Inflated data that fails the CRC test: "CRC Error in \"<name>\".".
class EZipFileCRCError : public EZipError {
public:
    using EZipError::EZipError;
};

class TZipArchive;

// One central-directory entry with its local header.
struct TLocalFile {
    // Local header (zero when it was not found).
    uint32_t LocalFileHeaderSignature = 0;
    uint16_t VersionNeeded = 0;
    uint16_t BitFlag = 0;
    uint16_t CompressionMethod = 0;
    uint16_t LastModTime = 0;
    uint16_t LastModDate = 0;
    uint32_t Crc32 = 0;
    uint32_t CompressedSize = 0;
    uint32_t UncompressedSize = 0;
    std::string FileName;
    std::string ExtraField;

    // Central header.
    uint32_t CentralFileHeaderSignature = 0;
    uint16_t CentralVersionMadeBy = 0;
    uint16_t CentralVersionNeeded = 0;
    uint16_t CentralBitFlag = 0;
    uint16_t CentralCompressionMethod = 0;
    uint16_t CentralLastModTime = 0;
    uint16_t CentralLastModDate = 0;
    uint32_t CentralCrc32 = 0;
    uint32_t CentralCompressedSize = 0;
    uint32_t CentralUncompressedSize = 0;
    uint16_t CentralFileCommentLength = 0;
    uint16_t CentralDiskNumberStart = 0;
    uint16_t CentralInternalFileAttributes = 0;
    uint32_t CentralExternalFileAttributes = 0;
    uint32_t CentralRelativeOffsetOfLocalHeader = 0;
    std::string CentralFileName;
    std::string CentralExtraField;
    std::string CentralFileComment;

    // Where the member's data starts; valid when LocalHeaderRead.
    uint64_t DataOffset = 0;
    bool LocalHeaderRead = false;
};

using TLocalFiles = std::vector<TLocalFile>;

// A member's bytes in pieces as they are inflated, checked as
// TZipArchive::GetData checks them: bad data and output beyond the stated
// size raise when they are met, the CRC at the end. Lives no longer than
// its archive.
class ZipMemberReader {
public:
    ~ZipMemberReader();
    ZipMemberReader(const ZipMemberReader&) = delete;
    ZipMemberReader& operator=(const ZipMemberReader&) = delete;

    // Up to `count` (> 0) bytes; 0 at the end of the member.
    size_t Read(char* buffer, size_t count);
    // Known at the end: the data came out shorter than its stated size, so
    // what was read is not the member (it passed the CRC test only because
    // the stored CRC is that of nothing).
    bool Short() const { return short_; }

private:
    friend class TZipArchive;
    ZipMemberReader(TZipArchive& zip, const TLocalFile& file);
    size_t ReadStored(char* buffer, size_t count);
    size_t ReadDeflated(char* buffer, size_t count);
    void Finish();

    struct Inflater;
    TZipArchive& zip_;
    const TLocalFile& file_;
    uint64_t compressed_ = 0;  // what the container holds of it
    uint64_t expected_ = 0;
    uint64_t consumed_ = 0;
    uint64_t produced_ = 0;
    uint32_t crc_ = 0;
    bool inputEnded_ = false;
    bool ended_ = false;
    bool short_ = false;
    std::unique_ptr<Inflater> inflater_;
    std::string input_;
};

class TZipArchive {
public:
    static constexpr uint64_t kMaxMemberSize = 256ull * 1024 * 1024;
    static constexpr uint64_t kMaxTotalSize = 1024ull * 1024 * 1024;

    // Lowered by callers (and tests) that want a tighter bound.
    uint64_t MaxMemberSize = kMaxMemberSize;
    uint64_t MaxTotalSize = kMaxTotalSize;

    TZipArchive() = default;
    TZipArchive(const TZipArchive&) = delete;
    TZipArchive& operator=(const TZipArchive&) = delete;

    // Reads the directory of the container that starts at the stream's
    // current position. The stream must stay open while members are read.
    // A stream that holds no end-of-directory record gives no members.
    void LoadFromStream(std::istream& stream);
    // The same over a file it opens itself; raises EZipError when the file
    // cannot be opened.
    void LoadFromFile(const std::string& path);
    void LoadFromBytes(std::string bytes);

    const TLocalFiles& Files() const { return files_; }
    // True once the members read passed MaxTotalSize (the read that passed
    // it raised): a caller may keep what came before as a cut.
    bool TotalExceeded() const { return bytesRead_ > MaxTotalSize; }
    int Count() const { return static_cast<int>(files_.size()); }

    // The member's bytes. Raises EZipError "Index out of range." for a bad
    // index, and for bad data or an unsupported method; EZipTooLarge for a
    // member above MaxMemberSize or beyond MaxTotalSize in all;
    // EZipFileCRCError when the CRC does not match.
    std::string GetData(int index);
    // The member's bytes in pieces, whatever its size; raises as GetData.
    // A member whose local header was not found gives no bytes.
    std::unique_ptr<ZipMemberReader> OpenMember(int index);
    void GetData(int index, std::string& data) { data = GetData(index); }
    // First member whose local-header name equals `name` (ASCII caseless);
    // -1 when there is none.
    int IndexOf(std::string_view name) const;
    // Empty when no member has that name.
    std::string GetDataByName(std::string_view name);
    void GetDataByName(std::string_view name, std::string& data) { data = GetDataByName(name); }

private:
    friend class ZipMemberReader;
    void ReadDirectory();

    std::unique_ptr<ZipSource> source_;
    TLocalFiles files_;
    uint64_t bytesRead_ = 0;  // member bytes handed out since the last load
};

// CRC-32 of the ZIP format; 0 for empty data.
uint32_t ZipCrc32(std::string_view data);

}  // namespace lorvane::documents
