/*
 * Presents a RAR 4 archive, possibly spread over several volumes, one member at a time. Open
 * checks only the first volume. The first ReadHeader runs Prepare, which follows the volume chain,
 * merges split members into entries_ and opens libarchive over every volume name. Each header
 * libarchive returns is paired with the next entry through nextIndex_: header values come from the
 * walk, data from libarchive. Process acts once on the member of the last successful ReadHeader.
 * After a libarchive failure, later calls repeat failure_, except that solid members go on being
 * listed from the walk alone.
 */
#include "archives/rarlib/rarreader.h"

#include <archive_entry.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>

#include "archives/rarlib/namecodec.h"
#include "archives/rarlib/utf8locale.h"
#include "archives/rarlib/volumenames.h"

namespace lorvane::archives::rarlib {
namespace {

// Used both as libarchive's read block size and as the size of buffer_. The data callback
// therefore never receives more than 64 KiB at once.
constexpr size_t kDataBlock = 64 * 1024;
// A member with this method byte is exempt from the version check in Process.
constexpr uint8_t kStoredMethod = 0x30;
// libarchive decodes RAR 2.9 and later compression only.
constexpr uint8_t kFirstDecodedVersion = 29;

// Identifies files by device and inode, so two spellings of one file count as the same. A path
// that cannot be stat'd, or is not a regular file, also answers true, so it too ends the chain.
bool SameFileSeen(std::set<std::pair<dev_t, ino_t>>& seen, const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return true;
    return !seen.insert({st.st_dev, st.st_ino}).second;
}

}  // namespace

std::unique_ptr<RarReader> RarReader::Open(const std::string& path, unsigned options, int& result,
                                           unsigned& archiveFlags) {
    // archiveFlags gets the main header flags even when Open fails.
    VolumeInfo info = ReadVolume(path);
    archiveFlags = info.mainFlags;
    switch (info.kind) {
        case VolumeKind::CannotOpen: result = LORVANE_RAR_EOPEN; return nullptr;
        case VolumeKind::Rar4: break;
        default: result = LORVANE_RAR_UNKNOWN_FORMAT; return nullptr;
    }
    // Enciphered headers cannot be read without the key, which this layer
    // never has.
    if (info.EncryptedHeaders()) {
        result = LORVANE_RAR_UNKNOWN_FORMAT;
        return nullptr;
    }
    result = LORVANE_RAR_SUCCESS;
    // The constructor is private, so std::make_unique cannot reach it.
    return std::unique_ptr<RarReader>(new RarReader(path, options, std::move(info)));
}

RarReader::RarReader(std::string path, unsigned options, VolumeInfo first)
    : firstPath_(std::move(path)), options_(options) {
    // volumes_ and infos_ run in parallel; index 0 is the first volume.
    volumes_.push_back(firstPath_);
    infos_.push_back(std::move(first));
}

RarReader::~RarReader() {
    if (archive_) {
        Utf8LocaleScope utf8;
        archive_read_free(archive_);
    }
}

// Adds volumes while the last one says the set goes on. The chain stops and sets chainCut_ when
// any of these happens: the kMaxVolumes cap is reached; no name is proposed, or it is too long;
// the callback answers -1; the file repeats or is not a regular file; or it is not an unencrypted
// RAR 4 volume.
void RarReader::CollectVolumes() {
    std::set<std::pair<dev_t, ino_t>> seen;
    SameFileSeen(seen, firstPath_);
    // The first volume's numbering scheme is used for every later name.
    const bool newNumbering = infos_.front().NewNumbering();
    while (infos_.back().NeedsNext()) {
        if (volumes_.size() >= kMaxVolumes) {
            chainCut_ = true;
            return;
        }
        std::string proposed = NextVolumeName(volumes_.back(), newNumbering);
        // The name and its terminator must fit the buffer, hence >= rather than >.
        if (proposed.empty() || proposed.size() >= LORVANE_RAR_VOLUME_NAME_SIZE) {
            chainCut_ = true;
            return;
        }
        std::string name = proposed;
        if (callback_) {
            // Zero-filled so the copy is terminated. The callback may write another name into it.
            char buffer[LORVANE_RAR_VOLUME_NAME_SIZE] = {};
            std::memcpy(buffer, proposed.data(), proposed.size());
            int answer = callback_(LORVANE_RAR_MSG_CHANGE_VOLUME, userData_, reinterpret_cast<intptr_t>(buffer),
                                   LORVANE_RAR_VOL_ASK);
            if (answer == -1) {
                chainCut_ = true;
                return;
            }
            // Forces termination in case the callback filled the whole buffer.
            buffer[sizeof buffer - 1] = '\0';
            name = buffer;
        }
        // A name that leads back to a volume already in the set would make
        // the set endless.
        if (name.empty() || SameFileSeen(seen, name)) {
            chainCut_ = true;
            return;
        }
        VolumeInfo info = ReadVolume(name);
        if (info.kind != VolumeKind::Rar4 || info.EncryptedHeaders()) {
            chainCut_ = true;
            return;
        }
        volumes_.push_back(std::move(name));
        infos_.push_back(std::move(info));
    }
}

// A block continued from the previous volume is folded into the open entry. The CRC and the
// continues-in-next bit come from the latest part, and pack sizes add up; parts of 100, 100 and 40
// bytes give 240. A continued block with no open entry is skipped only as the very first block of
// the set; elsewhere it becomes an entry of its own.
void RarReader::BuildEntries() {
    bool first = true;
    for (const VolumeInfo& info : infos_) {
        for (const FileBlock& block : info.files) {
            if (block.ContinuedFromPrevious()) {
                if (!entries_.empty() && entries_.back().block.ContinuesInNext()) {
                    Entry& open = entries_.back();
                    open.block.crc = block.crc;
                    open.block.packSize += block.packSize;
                    open.block.flags = static_cast<uint16_t>((open.block.flags & ~0x0002) | (block.flags & 0x0002));
                    first = false;
                    continue;
                }
                if (first) {
                    // The set was opened in its middle: libarchive still lists
                    // the tail of the member that began before it.
                    ++hiddenLeading_;
                    first = false;
                    continue;
                }
            }
            first = false;
            entries_.push_back(Entry{block, false});
        }
    }
    // The set ended while its last member still continued: DataFailure then reports
    // LORVANE_RAR_UNKNOWN for it.
    if (chainCut_ && !entries_.empty() && entries_.back().block.ContinuesInNext()) entries_.back().cutAtEnd = true;
}

// Runs once; ReadHeader keeps returning the cached prepareResult_ after a failure.
int RarReader::Prepare() {
    prepared_ = true;
    CollectVolumes();
    BuildEntries();
    buffer_.resize(kDataBlock);

    Utf8LocaleScope utf8;
    archive_ = archive_read_new();
    if (!archive_) return prepareResult_ = LORVANE_RAR_NO_MEMORY;
    archive_read_support_format_rar(archive_);
    // The null-terminated array points into volumes_, which no longer changes after
    // CollectVolumes.
    std::vector<const char*> names;
    for (const std::string& v : volumes_) names.push_back(v.c_str());
    names.push_back(nullptr);
    if (archive_read_open_filenames(archive_, names.data(), kDataBlock) != ARCHIVE_OK)
        return prepareResult_ = LORVANE_RAR_EOPEN;
    return prepareResult_ = LORVANE_RAR_SUCCESS;
}

// Prefers libarchive's UTF-8 path when the block has the Unicode flag and the path is valid UTF-8.
// Otherwise it decodes the raw name. header.file_name points into name_ and stays valid only until
// the next FillHeader.
void RarReader::FillHeader(lorvane_rar_header& header, struct archive_entry* entry) {
    const FileBlock& b = current_->block;
    name_.clear();
    if (entry && b.UnicodeName()) {
        const char* decoded = archive_entry_pathname_utf8(entry);
        if (decoded && IsValidUtf8(decoded)) name_ = decoded;
    }
    if (name_.empty()) name_ = RawNameToUtf8(b.rawName, (options_ & LORVANE_RAR_OPEN_ANSI_NAMES) != 0);
    for (char& c : name_)
        if (c == '\\') c = '/';

    currentDirectory_ = b.Directory() || (entry && archive_entry_filetype(entry) == AE_IFDIR);
    // A host byte of 3 whose attr file-type bits equal 0120000, or libarchive seeing a symlink or
    // hard link, marks a link.
    currentLink_ = (b.host == 3 && (b.attr & 0170000) == 0120000) ||
                   (entry && (archive_entry_filetype(entry) == AE_IFLNK || archive_entry_hardlink(entry)));
    currentEncrypted_ = b.Encrypted() || (entry && archive_entry_is_data_encrypted(entry) > 0);

    std::memset(&header, 0, sizeof header);
    header.file_name = name_.c_str();
    header.file_name_size = static_cast<unsigned>(name_.size());
    unsigned flags = b.flags & (LORVANE_RAR_FILE_SPLIT_BEFORE | LORVANE_RAR_FILE_SPLIT_AFTER | LORVANE_RAR_FILE_SOLID |
                                LORVANE_RAR_FILE_UNICODE);
    // Directories never report the solid flag.
    if (currentDirectory_) flags = (flags & ~unsigned(LORVANE_RAR_FILE_SOLID)) | LORVANE_RAR_FILE_DIRECTORY;
    if (currentEncrypted_) flags |= LORVANE_RAR_FILE_ENCRYPTED;
    if (currentLink_) flags |= LORVANE_RAR_FILE_LINK;
    header.flags = flags;
    // 64-bit sizes are split into 32-bit halves: 0x100000010 gives pack_size 0x10 and
    // pack_size_high 1.
    header.pack_size = static_cast<unsigned>(b.packSize);
    header.pack_size_high = static_cast<unsigned>(b.packSize >> 32);
    header.unp_size = static_cast<unsigned>(b.unpSize);
    header.unp_size_high = static_cast<unsigned>(b.unpSize >> 32);
    header.host_os = b.host;
    header.file_crc = b.crc;
    header.file_time = b.dosTime;
    header.unp_ver = b.unpVer;
    header.method = b.method;
    header.file_attr = b.attr;
}

int RarReader::ReadHeader(lorvane_rar_header& header) {
    if (!prepared_ && Prepare() != LORVANE_RAR_SUCCESS) return prepareResult_;
    if (prepareResult_ != LORVANE_RAR_SUCCESS) return prepareResult_;
    // Cleared first, so a Process after a failed ReadHeader returns LORVANE_RAR_UNKNOWN.
    current_ = nullptr;
    currentDone_ = true;
    currentUndecodable_ = false;

    if (solidFallback_) {
        if (nextIndex_ >= entries_.size()) return LORVANE_RAR_END_ARCHIVE;
        current_ = &entries_[nextIndex_++];
        currentUndecodable_ = true;
        currentDone_ = false;
        FillHeader(header, nullptr);
        return LORVANE_RAR_SUCCESS;
    }
    // failure_ is repeated here only outside the solid fallback, which still lists members.
    if (libraryFailed_) return failure_;

    Utf8LocaleScope utf8;
    for (;;) {
        struct archive_entry* entry = nullptr;
        int r = archive_read_next_header(archive_, &entry);
        if (r == ARCHIVE_EOF) {
            // Members the walk saw and libarchive did not, or a volume cut in
            // the middle of a block, mean the archive ends early.
            const bool cut = std::any_of(infos_.begin(), infos_.end(), [](const VolumeInfo& v) { return v.cutShort; });
            // Even a clean end from libarchive is BAD_ARCHIVE when entries remain unmatched or a
            // volume was cut short.
            return nextIndex_ < entries_.size() || cut ? LORVANE_RAR_BAD_ARCHIVE : LORVANE_RAR_END_ARCHIVE;
        }
        // Results of ARCHIVE_WARN and above are taken as success.
        if (r < ARCHIVE_WARN) {
            libraryFailed_ = true;
            // libarchive stops at the second member of a solid archive; the
            // members from there on are still listed, so that each is reported
            // as one this layer cannot decode.
            if (nextIndex_ < entries_.size() && entries_[nextIndex_].block.Solid()) {
                solidFallback_ = true;
                current_ = &entries_[nextIndex_++];
                currentUndecodable_ = true;
                currentDone_ = false;
                FillHeader(header, nullptr);
                return LORVANE_RAR_SUCCESS;
            }
            return failure_ = LORVANE_RAR_BAD_DATA;
        }
        // Consumes the tail members counted by BuildEntries, which have no entry.
        if (hiddenLeading_ > 0) {
            --hiddenLeading_;
            continue;
        }
        if (nextIndex_ >= entries_.size()) {
            // A member the walk did not see: what follows cannot be matched.
            libraryFailed_ = true;
            return failure_ = LORVANE_RAR_BAD_ARCHIVE;
        }
        current_ = &entries_[nextIndex_++];
        FillHeader(header, entry);
        // libarchive's size must match the walk's unpacked size. A mismatch means the two listings
        // have drifted apart, so reading stops for good.
        if (!currentDirectory_ && !currentLink_ && archive_entry_size_is_set(entry) &&
            static_cast<uint64_t>(archive_entry_size(entry)) != current_->block.unpSize) {
            libraryFailed_ = true;
            current_ = nullptr;
            return failure_ = LORVANE_RAR_BAD_ARCHIVE;
        }
        currentDone_ = false;
        return LORVANE_RAR_SUCCESS;
    }
}

// The code depends on the member: solid gives UNKNOWN_FORMAT, cut at the set's end gives UNKNOWN,
// anything else BAD_DATA.
int RarReader::DataFailure() const {
    if (current_->block.Solid()) return LORVANE_RAR_UNKNOWN_FORMAT;
    if (current_->cutAtEnd) return LORVANE_RAR_UNKNOWN;
    return LORVANE_RAR_BAD_DATA;
}

// Each header allows one call, because currentDone_ is set before any check. Directories and links
// succeed before the encryption and version checks are reached.
int RarReader::Process(int operation) {
    if (!current_ || currentDone_) return LORVANE_RAR_UNKNOWN;
    currentDone_ = true;
    const FileBlock& b = current_->block;
    if (operation == LORVANE_RAR_SKIP) {
        // No libarchive call is made for members it cannot reach.
        if (currentUndecodable_ || libraryFailed_) return LORVANE_RAR_SUCCESS;
        Utf8LocaleScope utf8;
        if (archive_read_data_skip(archive_) < ARCHIVE_WARN) {
            libraryFailed_ = true;
            return failure_ = DataFailure();
        }
        return LORVANE_RAR_SUCCESS;
    }
    if (operation != LORVANE_RAR_TEST && operation != LORVANE_RAR_EXTRACT) return LORVANE_RAR_UNKNOWN;
    if (currentDirectory_ || currentLink_) return LORVANE_RAR_SUCCESS;
    if (currentUndecodable_ || currentEncrypted_) return LORVANE_RAR_UNKNOWN_FORMAT;
    // Compressed data below version 29 cannot be decoded; a unpVer of 20 gives UNKNOWN_FORMAT,
    // while a stored member passes at any version.
    if (b.method != kStoredMethod && b.unpVer < kFirstDecodedVersion) return LORVANE_RAR_UNKNOWN_FORMAT;
    if (libraryFailed_) return failure_;

    Utf8LocaleScope utf8;
    uint64_t delivered = 0;
    // crc32 called with Z_NULL returns the starting value.
    uLong crc = crc32(0L, Z_NULL, 0);
    for (;;) {
        // Block by block as libarchive decodes them, so that what was read
        // before a failure (a volume that is missing, damaged data) has been
        // handed over when the failure is reported.
        const void* block = nullptr;
        size_t size = 0;
        la_int64_t offset = 0;
        const int r = archive_read_data_block(archive_, &block, &size, &offset);
        if (r == ARCHIVE_EOF) break;
        // libarchive may still reach the next member after a damaged one.
        if (r < ARCHIVE_WARN) return DataFailure();
        // RAR data has no holes: a block anywhere else is damage.
        if (size > 0 && (offset < 0 || static_cast<uint64_t>(offset) != delivered)) return DataFailure();
        const auto* bytes = static_cast<const unsigned char*>(block);
        for (size_t done = 0; done < size;) {
            // Copies into buffer_ so the callback gets memory of at most kDataBlock bytes. A
            // 150000-byte block goes out as 65536, 65536 and 18928.
            const size_t n = std::min(size - done, buffer_.size());
            std::memcpy(buffer_.data(), bytes + done, n);
            done += n;
            delivered += n;
            crc = crc32(crc, buffer_.data(), static_cast<uInt>(n));
            // An answer of -1 ends the member with UNKNOWN; currentDone_ is already set, so it
            // cannot be resumed.
            if (callback_ && callback_(LORVANE_RAR_MSG_PROCESS_DATA, userData_,
                                       reinterpret_cast<intptr_t>(buffer_.data()), static_cast<intptr_t>(n)) == -1)
                return LORVANE_RAR_UNKNOWN;
        }
    }
    // A member that ends before its stated size, or whose data fails the
    // stored CRC, is damaged, whatever libarchive thought of it.
    if (delivered < b.unpSize || static_cast<uint32_t>(crc) != b.crc) return DataFailure();
    return LORVANE_RAR_SUCCESS;
}

}  // namespace lorvane::archives::rarlib
