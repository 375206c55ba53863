// Reading found files: an owned read-only descriptor and whole-file reads
// bounded by a size limit, so that no file can exhaust memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace lorvane::app::search {

// Files larger than this are passed over like unreadable ones.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;

// Owns a descriptor opened for reading a regular file (others may read and
// write it); anything else is not opened (platform::OpenRegularFile).
// Limits: close errors are ignored (nothing is written through it).
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    void Close();
    // Size and modification time (seconds since the epoch); false on failure.
    bool Stat(int64_t& size, int64_t& mtime) const;
    // Reads from offset 0 until the end of the file or `maxCount` bytes. False
    // when reading fails or the file holds more than kMaxFileBytes (`out` is
    // then empty).
    bool ReadAll(std::string& out, uint64_t maxCount = UINT64_MAX) const;
    // Reads from offset 0 a piece at a time into one buffer that is used
    // again, so that a large text costs no more memory than a piece: each
    // piece of about `pieceBytes` ends just after a line break (a CR LF is
    // never parted) or at the end of the file; a line longer than a piece
    // makes its piece longer. `piece` returns false to stop. False when
    // reading fails, the file is no regular file or it holds more than
    // kMaxFileBytes.
    bool ReadLinePieces(size_t pieceBytes, const std::function<bool(std::string_view)>& piece) const;
    // The first `count` bytes (fewer at the end of the file).
    std::string ReadHead(size_t count) const;

private:
    int fd_ = -1;
};

// Writes bytes to an existing file (the temporary text files); false on failure.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace lorvane::app::search
