// Byte streams with 64-bit positions for the archive components. None of
// them raises on a failed read, write or open: counts come back short and a
// file that cannot be opened has a negative Handle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lorvane::archives {

// Seek origins.
enum : int { soFromBeginning = 0, soFromCurrent = 1, soFromEnd = 2 };

class TStream32 {
public:
    virtual ~TStream32() = default;
    TStream32() = default;
    TStream32(const TStream32&) = delete;
    TStream32& operator=(const TStream32&) = delete;

    virtual int64_t Size();
    // Seeks to newSize and ends the stream there; throws std::system_error
    // when the system refuses.
    virtual void SetSize(int64_t newSize);
    // Bytes read (0 on failure or at the end).
    virtual int Read(void* buffer, int count) = 0;
    // Bytes written (0 on failure; TDecompressStream answers -1).
    virtual int Write(const void* buffer, int count) = 0;
    // The new position, or -1 when the system refuses.
    virtual int64_t Seek(int64_t offset, int origin) = 0;
    // Copies `count` bytes (all of the rest when 0) from `source`; returns
    // the bytes copied.
    virtual int64_t CopyFrom(TStream32& source, int64_t count);
    // errno of the last Read or Write when it failed or wrote short, else 0.
    virtual int LastError() const { return 0; }

    int64_t Position() { return Seek(0, soFromCurrent); }
    void SetPosition(int64_t pos) { Seek(pos, soFromBeginning); }
    // Reads until `count` bytes came or the stream ends.
    int ReadFully(void* buffer, int count);
};

// A stream over an operating-system file descriptor it does not own.
class THandleStream32 : public TStream32 {
public:
    explicit THandleStream32(int handle) : handle_(handle) {}
    int Handle() const { return handle_; }

    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int64_t Seek(int64_t offset, int origin) override;
    void SetSize(int64_t newSize) override;
    int LastError() const override { return lastError_; }

protected:
    int handle_ = -1;
    int lastError_ = 0;
};

// Open modes: fmCreate makes the file (truncating an existing one) and
// opens it for reading and writing; the others open an existing file. The
// sharing bits are kept for the callers' sake: files on this system cannot
// be locked against other programs, so they change nothing.
enum : int {
    fmOpenRead = 0x0000,
    fmOpenWrite = 0x0001,
    fmOpenReadWrite = 0x0002,
    fmShareExclusive = 0x0010,
    fmShareDenyWrite = 0x0020,
    fmShareDenyRead = 0x0030,
    fmShareDenyNone = 0x0040,
    fmCreate = 0xFF00,
};

// A file it owns. Only regular files are opened: a folder, device or pipe
// gives a negative Handle (reading a pipe could wait forever). fmCreate never
// follows a symbolic link at the last component.
class TFileStream32 : public THandleStream32 {
public:
    TFileStream32(const std::string& fileName, int mode);
    ~TFileStream32() override;
    // Takes over an open descriptor (-1 gives a stream that is not open).
    static std::unique_ptr<TFileStream32> Adopt(int fd);
    // Closes now; false when the system reports a failure (e.g. data that
    // could not be written out). The destructor closes silently.
    bool Close();

private:
    TFileStream32() : THandleStream32(-1) {}
};

// A growable in-memory stream (tests and callers that collect a member).
class TMemoryStream32 : public TStream32 {
public:
    TMemoryStream32() = default;
    explicit TMemoryStream32(std::vector<uint8_t> data) : data_(std::move(data)) {}
    int Read(void* buffer, int count) override;
    int Write(const void* buffer, int count) override;
    int64_t Seek(int64_t offset, int origin) override;
    void SetSize(int64_t newSize) override;
    const std::vector<uint8_t>& Data() const { return data_; }

private:
    std::vector<uint8_t> data_;
    int64_t pos_ = 0;
};

// Seeks to `position`, reads up to `length` bytes into `s` (which becomes
// `length` bytes long, zero-filled where nothing came) and moves `position`
// on by `length` whatever was read. `length` is capped at 64 KB.
void ReadFixedString(TStream32& stream, int64_t& position, int length, std::string& s);

}  // namespace lorvane::archives
