/*
 * Reads a cabinet's header, optional reserve, neighbour texts and file records through the
 * caller's callbacks, without libmspack. A CallbackFile owns the handle for one read and offers
 * positioned reads that come back short instead of failing. ReadText and the record loop build on
 * these reads, so offsets taken from the file are checked by actually reading at them.
 * ReadCabinetRecords fills a CabinetRecords for the pass and the chain, while ReadCabinetInfo only
 * checks the fixed header of a handle the caller already holds.
 */
#include "archives/cablib/cabrecords.h"

#include <cstring>

namespace lorvane::archives::cablib {
namespace {

// The fixed header; every field read from it below lies within these bytes.
constexpr size_t kHeaderSize = 36;
constexpr size_t kMaxText = 256;  // 255 bytes and the terminating zero

// Fields are little-endian: the bytes 0x34 0x12 give 0x1234.
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

// Reads through the caller's callbacks and closes the handle at the end.
class CallbackFile {
public:
    // A path that cannot be opened leaves the handle at -1, which IsOpen reports and the
    // destructor skips.
    CallbackFile(const CabContext& context, const std::string& path) : callbacks_(context.callbacks()) {
        handle_ = callbacks_.open(path.c_str(), LORVANE_CAB_O_BINARY | LORVANE_CAB_O_RDONLY, 0);
    }
    ~CallbackFile() {
        if (handle_ != -1) callbacks_.close(handle_);
    }
    CallbackFile(const CallbackFile&) = delete;
    CallbackFile& operator=(const CallbackFile&) = delete;

    bool IsOpen() const { return handle_ != -1; }

    // Bytes read at `pos`, short at the end of the file or on failure.
    size_t ReadAt(uint32_t pos, void* buffer, size_t count) const {
        // The seek callback takes a signed 32-bit distance, so positions past INT32_MAX read
        // nothing.
        if (pos > static_cast<uint32_t>(INT32_MAX)) return 0;
        // A seek that lands anywhere else counts as failure, so data is never read from the wrong
        // place.
        if (callbacks_.seek(handle_, static_cast<int32_t>(pos), 0) != static_cast<int32_t>(pos)) return 0;
        size_t done = 0;
        while (done < count) {
            uint32_t n = callbacks_.read(callbacks_.caller, handle_, static_cast<char*>(buffer) + done,
                                         static_cast<uint32_t>(count - done));
            // Zero, the failure value or an overlong count stops the loop, so a misbehaving read
            // callback cannot push done past count.
            if (n == 0 || n == static_cast<uint32_t>(-1) || n > count - done) break;
            done += n;
        }
        return done;
    }

private:
    const Callbacks& callbacks_;
    intptr_t handle_ = -1;
};

// A zero-terminated text of at most 255 bytes at `pos`; false when it has
// no end within that.
bool ReadText(const CallbackFile& file, uint32_t& pos, std::string& text) {
    char buffer[kMaxText];
    size_t n = file.ReadAt(pos, buffer, sizeof buffer);
    // After a short read near the end of the file, only the bytes actually read are searched for
    // the zero.
    const void* zero = std::memchr(buffer, '\0', n);
    if (!zero) return false;
    size_t length = static_cast<size_t>(static_cast<const char*>(zero) - buffer);
    text.assign(buffer, length);
    // pos moves past the text and its zero to the next field: a 5-byte name advances it by 6.
    pos += static_cast<uint32_t>(length + 1);
    return true;
}

}  // namespace

bool CabinetRecords::FirstFolderContinued() const {
    // The answer comes from the file records alone: any file continued from the previous cabinet
    // marks the first folder.
    for (const FileRecord& file : files)
        if (file.FromPrevious()) return true;
    return false;
}

uint16_t CabinetRecords::FolderOf(const FileRecord& file) const {
    // Files running into the next cabinet lie in the last folder, which is folder 2 when there are
    // 3 folders; with no folders the answer is 0. A file running both ways misses this test and is
    // caught by FromPrevious, which puts it in folder 0.
    if (file.folder == kContinuedToNext) return folderCount > 0 ? static_cast<uint16_t>(folderCount - 1) : 0;
    if (file.FromPrevious()) return 0;
    return file.folder;
}

int ReadCabinetRecords(const CabContext& context, const std::string& path, CabinetRecords& records) {
    CallbackFile file(context, path);
    if (!file.IsOpen()) return LORVANE_CAB_ERROR_CABINET_NOT_FOUND;
    unsigned char h[kHeaderSize];
    if (file.ReadAt(0, h, sizeof h) != sizeof h || std::memcmp(h, "MSCF", 4) != 0)
        return LORVANE_CAB_ERROR_NOT_A_CABINET;
    // Only a version byte of 1 is accepted.
    if (h[25] != 1) return LORVANE_CAB_ERROR_UNKNOWN_CABINET_VERSION;
    records.cabinetSize = Get32(h + 8);
    const uint32_t filesAt = Get32(h + 16);
    records.folderCount = Get16(h + 26);
    const uint16_t fileCount = Get16(h + 28);
    records.flags = Get16(h + 30);
    records.setId = Get16(h + 32);
    records.index = Get16(h + 34);

    uint32_t pos = kHeaderSize;
    size_t folderReserve = 0;
    // With the reserve flag set, four bytes follow the header: a 16-bit header reserve size, which
    // is skipped, and in the third byte the per-folder reserve size, which widens each folder
    // record.
    if (records.flags & 0x0004) {
        unsigned char r[4];
        if (file.ReadAt(pos, r, sizeof r) != sizeof r) return LORVANE_CAB_ERROR_CORRUPT_CABINET;
        folderReserve = r[2];
        pos += 4 + Get16(r);
    }
    // The previous and next texts come in this order, each as a name followed by a disk, and each
    // pair only when its flag is set.
    if ((records.flags & 0x0001) && (!ReadText(file, pos, records.prevName) || !ReadText(file, pos, records.prevDisk)))
        return LORVANE_CAB_ERROR_CORRUPT_CABINET;
    if ((records.flags & 0x0002) && (!ReadText(file, pos, records.nextName) || !ReadText(file, pos, records.nextDisk)))
        return LORVANE_CAB_ERROR_CORRUPT_CABINET;
    // The folder records are libmspack's to read; only their number matters
    // here, and that they lie inside the file.
    const uint64_t foldersEnd = pos + static_cast<uint64_t>(records.folderCount) * (8 + folderReserve);
    // Each folder record takes 8 bytes plus the folder reserve, and the sum is kept in 64 bits so
    // a large count cannot wrap. Reading the last byte proves the file reaches that far: 2 folders
    // with a reserve of 4 starting at 60 end at 84, so byte 83 is read.
    if (records.folderCount > 0) {
        unsigned char last;
        if (foldersEnd > UINT32_MAX || file.ReadAt(static_cast<uint32_t>(foldersEnd - 1), &last, 1) != 1)
            return LORVANE_CAB_ERROR_CORRUPT_CABINET;
    }

    // Records left over from an earlier read are dropped.
    records.files.clear();
    records.files.reserve(fileCount);
    // The file records start at the offset the header gives, not where the folder records end.
    pos = filesAt;
    for (uint16_t i = 0; i < fileCount; ++i) {
        unsigned char f[16];
        if (file.ReadAt(pos, f, sizeof f) != sizeof f) return LORVANE_CAB_ERROR_CORRUPT_CABINET;
        FileRecord record;
        record.size = Get32(f);
        record.offset = Get32(f + 4);
        record.folder = Get16(f + 8);
        record.date = Get16(f + 10);
        record.time = Get16(f + 12);
        record.attribs = Get16(f + 14);
        // The zero-terminated name follows the 16 fixed bytes.
        pos += sizeof f;
        if (!ReadText(file, pos, record.name)) return LORVANE_CAB_ERROR_CORRUPT_CABINET;
        // A folder index must name a folder of this cabinet, or be a continuation marker that the
        // header allows. Continuing from the previous cabinet needs a previous one, running into
        // the next needs a next one, and both need at least one folder here.
        const bool valid = record.folder < records.folderCount ||
                           (record.FromPrevious() && records.HasPrev() && records.folderCount > 0) ||
                           (record.folder == kContinuedToNext && records.HasNext() && records.folderCount > 0);
        // A file running both ways also needs a next cabinet, which the check above does not
        // require of it.
        if (!valid || (record.folder == kContinuedPrevAndNext && !records.HasNext()))
            return LORVANE_CAB_ERROR_CORRUPT_CABINET;
        records.files.push_back(std::move(record));
    }
    return LORVANE_CAB_ERROR_NONE;
}

// Works on a handle the caller opened: it seeks to the start first and leaves the handle open.
bool ReadCabinetInfo(const CabContext& context, intptr_t handle, lorvane_cab_info* info) {
    const Callbacks& cb = context.callbacks();
    if (cb.seek(handle, 0, 0) != 0) return false;
    unsigned char h[kHeaderSize];
    size_t done = 0;
    while (done < sizeof h) {
        uint32_t n = cb.read(cb.caller, handle, h + done, static_cast<uint32_t>(sizeof h - done));
        if (n == 0 || n == static_cast<uint32_t>(-1) || n > sizeof h - done) break;
        done += n;
    }
    // Only the fixed header is checked here; the reserve, texts and records are not read.
    if (done != sizeof h || std::memcmp(h, "MSCF", 4) != 0 || h[25] != 1) return false;
    // info may be null when only the yes-or-no answer is wanted.
    if (info) {
        info->cabinet_size = static_cast<int32_t>(Get32(h + 8));
        info->folders = Get16(h + 26);
        info->files = Get16(h + 28);
        info->set_id = Get16(h + 32);
        info->cabinet_index = Get16(h + 34);
        const uint16_t flags = Get16(h + 30);
        info->has_prev = (flags & 0x0001) != 0;
        info->has_next = (flags & 0x0002) != 0;
        info->has_reserve = (flags & 0x0004) != 0;
    }
    return true;
}

}  // namespace lorvane::archives::cablib
