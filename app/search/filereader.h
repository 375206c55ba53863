// Reading found files: an owned read-only descriptor and whole-file reads
// bounded by a size limit, so that no file can exhaust memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace lorvane::app::search {

// Files larger than this are passed over like unreadable ones.
constexpr uint64_t kMaxFileBytes = uint64_t{1} << 30;
// After a file larger than this a kept read buffer is given back.
constexpr uint64_t kKeptBufferBytes = uint64_t{64} << 20;

// Memory for reading files that a reader keeps from one file to the next, so
// that many small files cost no allocation each. Growing it keeps its first
// bytes and fills nothing: a read overwrites them at once.
class ReadBuffer {
public:
    char* Data() { return data_.get(); }
    size_t Capacity() const { return capacity_; }
    // Room for at least `bytes`, the first `keep` bytes kept; grows by at
    // least half but never past `most` (when that is still enough).
    char* Reserve(size_t bytes, size_t keep, size_t most = SIZE_MAX);
    void Release();
    // Done with a file of `fileBytes`: after a large one the memory is given
    // back rather than kept for the next.
    void FileDone(uint64_t fileBytes);

private:
    std::unique_ptr<char[]> data_;
    size_t capacity_ = 0;
};

// Owns a descriptor opened for reading a regular file (others may read and
// write it), with the file's size and modification time as they were when
// it was opened; anything else is not opened (platform::OpenRegularFile).
// Limits: close errors are ignored (nothing is written through it).
class ReadOnlyFile {
public:
    explicit ReadOnlyFile(const std::string& path);
    ~ReadOnlyFile();
    ReadOnlyFile(const ReadOnlyFile&) = delete;
    ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    void Close();
    // Size and modification time (seconds since the epoch) at the open;
    // false when the file is not open.
    bool Stat(int64_t& size, int64_t& mtime) const;
    // Reads from offset 0 until the end of the file or `maxCount` bytes. False
    // when reading fails or the file holds more than kMaxFileBytes (`out` is
    // then empty).
    bool ReadAll(std::string& out, uint64_t maxCount = UINT64_MAX) const;
    // The same into `buffer`, the bytes read in `count` (call the buffer's
    // FileDone when done with them).
    bool ReadAll(ReadBuffer& buffer, size_t& count, uint64_t maxCount = UINT64_MAX) const;
    // Reads from offset 0 a piece at a time into one buffer that is used
    // again, so that a large text costs no more memory than a piece: each
    // piece of about `pieceBytes` ends just after a line break (a CR LF is
    // never parted) or at the end of the file; a line longer than a piece
    // makes its piece longer. `piece` returns false to stop. False when
    // reading fails, the file is not open or it holds more than
    // kMaxFileBytes. A buffer of the caller's is kept for the next file,
    // unless this one held more than kKeptBufferBytes.
    bool ReadLinePieces(size_t pieceBytes, const std::function<bool(std::string_view)>& piece) const;
    bool ReadLinePieces(size_t pieceBytes, ReadBuffer& buffer,
                        const std::function<bool(std::string_view)>& piece) const;
    // The first `count` bytes (fewer at the end of the file).
    std::string ReadHead(size_t count) const;

    // Up to `want` bytes at `offset`, fewer only at the end of the file.
    bool ReadAt(char* to, size_t want, uint64_t offset, size_t& got) const;

private:
    friend class LinePieceReader;

    int fd_ = -1;
    uint64_t size_ = 0;
    int64_t mtime_ = 0;
};

// ReadLinePieces in two steps, so that a file's kind can be told from the
// bytes of its first read before they are counted, without reading them twice.
class LinePieceReader {
public:
    LinePieceReader(const ReadOnlyFile& file, ReadBuffer& buffer, size_t pieceBytes)
        : file_(file), buffer_(buffer), pieceBytes_(pieceBytes) {}
    ~LinePieceReader();
    LinePieceReader(const LinePieceReader&) = delete;
    LinePieceReader& operator=(const LinePieceReader&) = delete;

    // The bytes of the first read, of at most `most` bytes (fewer at the end
    // of the file); empty when reading fails. Call before ForEach, if at all.
    std::string_view Head(size_t most);
    // ReadLinePieces from where the reader stands.
    bool ForEach(const std::function<bool(std::string_view)>& piece);

private:
    bool Read(size_t most);

    const ReadOnlyFile& file_;
    ReadBuffer& buffer_;
    size_t pieceBytes_;
    uint64_t offset_ = 0;   // of the file, read so far
    size_t held_ = 0;       // bytes in the buffer: a line not yet ended, then the last read
    size_t fresh_ = 0;      // of which the last read
    bool pending_ = false;  // the last read is yet to be handed out
    bool end_ = false;
    bool ok_ = true;
};

// Writes bytes to an existing file (the temporary text files); false on
// failure, with errno set.
bool WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace lorvane::app::search
