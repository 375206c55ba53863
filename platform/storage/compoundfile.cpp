/*
 * Opens a compound file in two stages. The header, the FAT and the directory must all parse or the
 * constructor throws. The mini FAT and the mini stream are read afterwards, and a failure there is
 * kept in miniError_ and rethrown only when a small stream is opened. Sector n of the file lies at
 * byte (n + 1) * sectorSize_ because the header fills the first sector's space. Every chain goes
 * through FollowChain with a valid count no larger than the file's sector count, and each stream
 * is a Stream over either the file or the mini stream.
 */
#include "platform/storage/compoundfile.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/storage/byteorder.h"
#include "platform/storage/sectorchain.h"

namespace lorvane::platform::storage {
namespace {

constexpr unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr size_t kHeaderSize = 512;
constexpr size_t kHeaderDifatEntries = 109;
// A stream whose declared size is below kMiniStreamCutoff lives in 64-byte units of the mini
// stream; a larger one lives in full sectors.
constexpr uint32_t kMiniSectorSize = 64;
constexpr uint64_t kMiniStreamCutoff = 4096;

[[noreturn]] void BadHeader(const char* what) {
    throw StorageError(StorageErrc::BadHeader, std::string("The compound file header is damaged: ") + what);
}

// Rounds up: UnitsFor(1000, 512) is 2, UnitsFor(1024, 512) is 2 and UnitsFor(0, 512) is 0.
uint64_t UnitsFor(uint64_t size, uint32_t unit) { return size / unit + (size % unit != 0 ? 1 : 0); }

}  // namespace

bool CompoundFile::HasSignature(std::string_view bytes) {
    return bytes.size() >= sizeof kSignature && std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

bool CompoundFile::IsCompoundFile(const std::string& path) {
    try {
        FileSource file(path);
        char head[sizeof kSignature];
        // A file shorter than the signature yields a short view, which HasSignature rejects; any
        // StorageError from opening or reading gives false.
        const size_t got = file.ReadAt(0, head, sizeof head);
        return HasSignature(std::string_view(head, got));
    } catch (const StorageError&) {
        return false;
    }
}

CompoundFile::CompoundFile(const std::string& path) : CompoundFile(std::make_shared<FileSource>(path)) {}

CompoundFile::CompoundFile(std::shared_ptr<const ByteSource> source) : source_(std::move(source)) {
    ReadHeaderAndTables();
    try {
        ReadMiniTables();
    } catch (const StorageError& e) {
        // The mini tables are emptied so nothing half-built is used, and OpenStream checks
        // miniError_ before touching them.
        miniError_ = e;
        miniStream_.reset();
        miniFat_.clear();
        miniValid_ = 0;
    }
}

void CompoundFile::ReadSector(uint32_t sector, unsigned char* buffer) const {
    const uint64_t offset = (static_cast<uint64_t>(sector) + 1) * sectorSize_;
    const size_t got = source_->ReadAt(offset, buffer, sectorSize_);
    // A sector cut off by the end of the file reads as zeros past that end, so its table entries
    // and directory entries decode as zeros instead of failing.
    if (got < sectorSize_) std::memset(buffer + got, 0, sectorSize_ - got);
}

std::vector<uint32_t> CompoundFile::ReadTableSectors(const std::vector<uint32_t>& sectors) const {
    const uint32_t perSector = sectorSize_ / 4;
    // One entry per 4 bytes, so a 512-byte sector yields 128 entries, laid out in the order of
    // `sectors`.
    std::vector<uint32_t> table(sectors.size() * perSector);
    std::vector<unsigned char> buffer(sectorSize_);
    for (size_t i = 0; i < sectors.size(); ++i) {
        ReadSector(sectors[i], buffer.data());
        for (uint32_t k = 0; k < perSector; ++k) table[i * perSector + k] = GetLE32(buffer.data() + 4 * k);
    }
    return table;
}

void CompoundFile::ReadHeaderAndTables() {
    std::array<unsigned char, kHeaderSize> header{};
    const size_t got = source_->ReadAt(0, header.data(), header.size());
    // The signature is tested before the length, so a short file without it is NotCompoundFile and
    // a short one with it is BadHeader.
    if (!HasSignature(std::string_view(reinterpret_cast<const char*>(header.data()), got))) {
        throw StorageError(StorageErrc::NotCompoundFile, "The file is not a compound file");
    }
    if (got < kHeaderSize) BadHeader("the file is shorter than its header");
    major_ = GetLE16(&header[0x1A]);
    if (major_ != 3 && major_ != 4) BadHeader("unknown version");
    if (GetLE16(&header[0x1C]) != 0xFFFE) BadHeader("unknown byte order");
    const uint16_t shift = GetLE16(&header[0x1E]);
    // Version 3 needs shift 9 (512-byte sectors) and version 4 needs shift 12 (4096-byte ones);
    // any other pairing is rejected before sectorSize_ is set.
    if ((major_ == 3 && shift != 9) || (major_ == 4 && shift != 12)) BadHeader("wrong sector size");
    if (GetLE16(&header[0x20]) != 6) BadHeader("wrong mini sector size");
    sectorSize_ = 1u << shift;

    const uint64_t size = source_->Size();
    // Counts the sectors after the header, rounded up: a version 3 file of 5000 bytes has 4488
    // bytes past the header, so 9 sectors. A file no larger than one sector has none.
    const uint64_t sectors = size > sectorSize_ ? UnitsFor(size - sectorSize_, sectorSize_) : 0;
    // Capping at kMaxRegularSector keeps every sector number below fileSectors_ clear of the end
    // and free marks.
    fileSectors_ = static_cast<uint32_t>(std::min<uint64_t>(sectors, kMaxRegularSector));

    // The FAT's own sectors: first from the header, then from the DIFAT
    // chain. There cannot be more of them than sectors in the file.
    const uint64_t wanted = std::min<uint64_t>(GetLE32(&header[0x2C]), fileSectors_);
    std::vector<uint32_t> fatSectors;
    bool listEnded = false;
    // The header lists up to 109 FAT sectors; a free or end mark ends the list, and then no DIFAT
    // sector is read.
    for (size_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < wanted; ++i) {
        const uint32_t s = GetLE32(&header[0x4C + 4 * i]);
        if (s == kFreeSector || s == kEndOfChain) {
            listEnded = true;
            break;
        }
        fatSectors.push_back(s);
    }
    if (!listEnded && fatSectors.size() < wanted) {
        // A DIFAT sector holds sectorSize_/4 - 1 FAT sector numbers (127 in a 512-byte sector),
        // and its last 4 bytes name the next DIFAT sector.
        const uint32_t perDifat = sectorSize_ / 4 - 1;
        std::vector<bool> seen(fileSectors_, false);
        std::vector<unsigned char> buffer(sectorSize_);
        uint32_t difat = GetLE32(&header[0x44]);
        while (!listEnded && fatSectors.size() < wanted && difat != kEndOfChain && difat != kFreeSector) {
            // The DIFAT links sit in the DIFAT sectors themselves and not in the FAT, so this walk
            // repeats FollowChain's bound and loop checks by hand.
            if (difat >= fileSectors_) {
                throw StorageError(StorageErrc::BadSectorChain,
                                   "The compound file is damaged: a sector chain points outside the file");
            }
            if (seen[difat]) {
                throw StorageError(StorageErrc::SectorChainCycle,
                                   "The compound file is damaged: a sector chain runs in a loop");
            }
            seen[difat] = true;
            ReadSector(difat, buffer.data());
            for (uint32_t k = 0; k < perDifat && fatSectors.size() < wanted; ++k) {
                const uint32_t s = GetLE32(buffer.data() + 4 * k);
                if (s == kFreeSector || s == kEndOfChain) {
                    listEnded = true;
                    break;
                }
                fatSectors.push_back(s);
            }
            difat = GetLE32(buffer.data() + 4 * perDifat);
        }
    }
    // A FAT sector outside the file throws here rather than becoming a table of zeros from
    // ReadSector's fill.
    for (uint32_t s : fatSectors) {
        if (s >= fileSectors_) {
            throw StorageError(StorageErrc::BadSectorChain,
                               "The compound file is damaged: a sector chain points outside the file");
        }
    }
    fat_ = ReadTableSectors(fatSectors);
    // The FAT may have more entries than the file has sectors; only the first fatValid_ entries
    // name sectors that a chain may enter.
    fatValid_ = static_cast<uint32_t>(std::min<uint64_t>(fat_.size(), fileSectors_));

    // The directory.
    const std::vector<uint32_t> dirChain = FollowChain(fat_, fatValid_, GetLE32(&header[0x30]), UINT64_MAX);
    if (dirChain.empty()) {
        throw StorageError(StorageErrc::BadDirectory, "The compound file directory is damaged: it is empty");
    }
    // Gives 4 entries per 512-byte sector and 32 per 4096-byte one. Every slot is kept, unused
    // ones too, so an entry's id is its index in entries_.
    const size_t perSector = sectorSize_ / kDirectoryEntrySize;
    entries_.reserve(dirChain.size() * perSector);
    std::vector<unsigned char> buffer(sectorSize_);
    for (uint32_t s : dirChain) {
        ReadSector(s, buffer.data());
        for (size_t k = 0; k < perSector; ++k) {
            entries_.push_back(ParseEntry(buffer.data() + k * kDirectoryEntrySize, major_ == 3));
        }
    }
    // dirChain is not empty, so entry 0 exists.
    if (entries_[kRootId].type != static_cast<uint8_t>(EntryType::Root)) {
        throw StorageError(StorageErrc::BadDirectory, "The compound file directory is damaged: no root entry");
    }
    firstMiniFatSector_ = GetLE32(&header[0x3C]);
}

void CompoundFile::ReadMiniTables() {
    // The mini stream chain is limited to the sectors that the root's declared size needs; the
    // mini FAT chain is bounded only by the FAT.
    miniFat_ = ReadTableSectors(FollowChain(fat_, fatValid_, firstMiniFatSector_, UINT64_MAX));
    const RawEntry& root = entries_[kRootId];
    std::vector<uint32_t> chain = FollowChain(fat_, fatValid_, root.start, UnitsFor(root.size, sectorSize_));
    miniStream_ = std::make_shared<Stream>(source_, sectorSize_, 1, std::move(chain), root.size);
    // A mini sector is valid only when the mini FAT has an entry for it and the mini stream holds
    // all 64 of its bytes: a 1000-byte mini stream gives 15.
    miniValid_ = static_cast<uint32_t>(std::min<uint64_t>(miniFat_.size(), miniStream_->Size() / kMiniSectorSize));
}

DirectoryEntry CompoundFile::MakeEntry(uint32_t id) const {
    const RawEntry& raw = entries_[id];
    DirectoryEntry e;
    e.id = id;
    e.name = raw.name;
    // Anything that is not a stream, the root included, counts as a storage and reports size 0.
    e.isStorage = raw.type != static_cast<uint8_t>(EntryType::Stream);
    e.size = e.isStorage ? 0 : raw.size;
    return e;
}

std::vector<DirectoryEntry> CompoundFile::Children(uint32_t storageId) const {
    std::vector<DirectoryEntry> out;
    // An id outside the directory, or one naming a stream, yields an empty list rather than an
    // error.
    if (storageId >= entries_.size() || entries_[storageId].type == static_cast<uint8_t>(EntryType::Stream)) {
        return out;
    }
    for (uint32_t id : ChildrenInOrder(entries_, storageId)) out.push_back(MakeEntry(id));
    return out;
}

std::optional<DirectoryEntry> CompoundFile::FindRootEntry(std::u16string_view name) const {
    for (uint32_t id : ChildrenInOrder(entries_, kRootId)) {
        if (SameEntryName(entries_[id].name, name)) return MakeEntry(id);
    }
    return std::nullopt;
}

Stream CompoundFile::OpenStream(const DirectoryEntry& entry) const {
    if (entry.id >= entries_.size() || entries_[entry.id].type != static_cast<uint8_t>(EntryType::Stream)) {
        throw StorageError(StorageErrc::StreamNotFound, "The compound file entry is not a stream");
    }
    const RawEntry& raw = entries_[entry.id];
    if (raw.size < kMiniStreamCutoff) {
        // A zero-size stream needs no chain, so it opens even when the mini tables failed.
        if (raw.size == 0) return Stream();
        if (miniError_) throw *miniError_;
        std::vector<uint32_t> chain = FollowChain(miniFat_, miniValid_, raw.start, UnitsFor(raw.size, kMiniSectorSize));
        // A 100-byte stream takes 2 mini sectors; reads go through miniStream_, which maps them
        // onto file sectors.
        return Stream(miniStream_, kMiniSectorSize, 0, std::move(chain), raw.size);
    }
    std::vector<uint32_t> chain = FollowChain(fat_, fatValid_, raw.start, UnitsFor(raw.size, sectorSize_));
    return Stream(source_, sectorSize_, 1, std::move(chain), raw.size);
}

Stream CompoundFile::OpenStream(std::u16string_view name) const {
    const std::optional<DirectoryEntry> entry = FindRootEntry(name);
    if (!entry || entry->isStorage) {
        std::string ascii;
        // Characters outside printable ASCII become '?' so that the message stays plain text.
        for (char16_t c : name) ascii.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
        throw StorageError(StorageErrc::StreamNotFound, "The compound file holds no stream named " + ascii);
    }
    return OpenStream(*entry);
}

}  // namespace lorvane::platform::storage
