#include "archives/rarlib/rarvolume.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace lorvane::archives::rarlib {
namespace {

constexpr char kMarker4[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x00};
constexpr char kMarker5[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01, 0x00};
constexpr char kMarker14[] = {'R', 'E', '~', '^'};
// A self-extracting program keeps its archive within its first megabyte.
constexpr uint64_t kSfxSearchLimit = 1 << 20;

// Closes the descriptor it holds; reads never go past the file's size.
class VolumeFile {
public:
    explicit VolumeFile(const std::string& path) {
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        struct stat st {};
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ >= 0) size_ = static_cast<uint64_t>(st.st_size);
    }
    ~VolumeFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    VolumeFile(const VolumeFile&) = delete;
    VolumeFile& operator=(const VolumeFile&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    uint64_t Size() const { return size_; }

    // Bytes read at `pos` (short at the end of the file or on failure).
    size_t ReadAt(uint64_t pos, void* buffer, size_t count) const {
        if (pos >= size_) return 0;
        if (count > size_ - pos) count = static_cast<size_t>(size_ - pos);
        size_t done = 0;
        while (done < count) {
            ssize_t n = ::pread(fd_, static_cast<char*>(buffer) + done, count - done, static_cast<off_t>(pos + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        return done;
    }

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool StartsWith(std::string_view data, const char* marker, size_t length) {
    return data.size() >= length && std::memcmp(data.data(), marker, length) == 0;
}

// The kind of archive and where its marker starts: at the beginning, or for
// a program ("MZ") anywhere in its first megabyte.
VolumeKind FindMarker(const VolumeFile& file, uint64_t& start) {
    std::string head(8, '\0');
    head.resize(file.ReadAt(0, head.data(), head.size()));
    start = 0;
    if (StartsWith(head, kMarker5, sizeof kMarker5)) return VolumeKind::Rar5;
    if (StartsWith(head, kMarker4, sizeof kMarker4)) return VolumeKind::Rar4;
    if (StartsWith(head, kMarker14, sizeof kMarker14)) return VolumeKind::Rar14;
    if (!StartsWith(head, "MZ", 2)) return VolumeKind::NotRar;
    uint64_t limit = file.Size() < kSfxSearchLimit ? file.Size() : kSfxSearchLimit;
    std::string window(static_cast<size_t>(limit), '\0');
    window.resize(file.ReadAt(0, window.data(), window.size()));
    for (size_t pos = window.find('R', 1); pos != std::string::npos; pos = window.find('R', pos + 1)) {
        std::string_view rest(window.data() + pos, window.size() - pos);
        if (StartsWith(rest, kMarker5, sizeof kMarker5)) {
            start = pos;
            return VolumeKind::Rar5;
        }
        if (StartsWith(rest, kMarker4, sizeof kMarker4)) {
            start = pos;
            return VolumeKind::Rar4;
        }
    }
    return VolumeKind::NotRar;
}

constexpr uint8_t kMainHead = 0x73;
constexpr uint8_t kFileHead = 0x74;
constexpr uint8_t kEndArchive = 0x7B;
constexpr uint16_t kLongBlock = 0x8000;
constexpr uint16_t kLargeSizes = 0x0100;

// Reads the block at `pos` into `info`; answers where the next block starts,
// or 0 when the walk ends here.
uint64_t ReadBlock(const VolumeFile& file, uint64_t pos, VolumeInfo& info) {
    unsigned char fixed[7];
    if (file.ReadAt(pos, fixed, sizeof fixed) != sizeof fixed) return 0;
    const uint8_t type = fixed[2];
    const uint16_t flags = Get16(fixed + 3);
    const uint16_t headSize = Get16(fixed + 5);
    if (headSize < 7) return 0;
    std::string head(headSize, '\0');
    if (file.ReadAt(pos, head.data(), head.size()) != head.size()) return 0;
    const auto* h = reinterpret_cast<const unsigned char*>(head.data());

    uint64_t dataSize = 0;
    if (type == kMainHead) {
        info.mainFlags = flags;
    } else if (type == kEndArchive) {
        info.hasEndBlock = true;
        info.endFlags = flags;
        return 0;
    } else if (type == kFileHead) {
        if (headSize < 32) return 0;
        FileBlock block;
        block.flags = flags;
        block.packSize = Get32(h + 7);
        block.unpSize = Get32(h + 11);
        block.host = h[15];
        block.crc = Get32(h + 16);
        block.dosTime = Get32(h + 20);
        block.unpVer = h[24];
        block.method = h[25];
        const uint16_t nameSize = Get16(h + 26);
        block.attr = Get32(h + 28);
        size_t nameAt = 32;
        if (flags & kLargeSizes) {
            if (headSize < 40) return 0;
            block.packSize |= static_cast<uint64_t>(Get32(h + 32)) << 32;
            block.unpSize |= static_cast<uint64_t>(Get32(h + 36)) << 32;
            nameAt = 40;
        }
        if (nameAt + nameSize > headSize) return 0;
        block.rawName.assign(head.data() + nameAt, nameSize);
        dataSize = block.packSize;
        if (info.files.size() >= kMaxFileBlocks) return 0;
        info.files.push_back(std::move(block));
    } else if (flags & kLongBlock) {
        if (headSize < 11) return 0;
        dataSize = Get32(h + 7);
    }
    // Sizes come from the file: the next block must lie beyond this one and
    // inside the file, or the walk ends.
    const uint64_t size = file.Size();
    if (pos > size || headSize > size - pos) return 0;
    uint64_t next = pos + headSize;
    if (dataSize > size - next) return 0;
    next += dataSize;
    return next > pos ? next : 0;
}

}  // namespace

bool VolumeInfo::NeedsNext() const {
    if (!IsVolume()) return false;
    if (hasEndBlock) return (endFlags & 0x0001) != 0;
    return !files.empty() && files.back().ContinuesInNext();
}

VolumeInfo ReadVolume(const std::string& path) {
    VolumeInfo info;
    VolumeFile file(path);
    if (!file.IsOpen()) {
        info.kind = VolumeKind::CannotOpen;
        return info;
    }
    info.kind = FindMarker(file, info.archiveStart);
    if (info.kind != VolumeKind::Rar4) return info;
    uint64_t pos = info.archiveStart + sizeof kMarker4;
    bool first = true;
    while (pos != 0) {
        const uint64_t at = pos;
        pos = ReadBlock(file, pos, info);
        // Behind a main header that hides the rest, nothing can be read.
        if (first && info.EncryptedHeaders()) break;
        first = false;
        // The walk ended on bytes that are no whole block: the volume was
        // cut there (libarchive may take a short rest for the end).
        if (pos == 0 && !info.hasEndBlock && at < file.Size()) info.cutShort = true;
    }
    return info;
}

}  // namespace lorvane::archives::rarlib
