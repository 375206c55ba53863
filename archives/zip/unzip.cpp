#include "archives/zip/unzip.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "archives/core/bytes.h"
#include "archives/core/errorcodes.h"
#include "archives/core/membernames.h"
#include "archives/core/paths.h"
#include "archives/zip/zipentry.h"

namespace lorvane::archives {

using platform::zipformat::kCentralHeaderSize;
using platform::zipformat::kLocalHeaderSize;

namespace {

bool IsLocal(uint32_t signature, bool& enciphered) {
    return ClassifyZipSignature(signature, THeaderType::htLocal, enciphered) == THeaderType::htLocal;
}

// Reads exactly `count` bytes at `position`.
bool ReadAt(TStream32& stream, int64_t position, uint8_t* out, int count) {
    if (position < 0 || stream.Seek(position, soFromBeginning) != position) return false;
    return stream.ReadFully(out, count) == count;
}

// The name field: at most its first 255 bytes, deciphered by continuing the
// archive's header cipher when the record is enciphered (`headers` given),
// cut at a zero byte.
std::string ReadNameField(TStream32& stream, size_t length, TRegisterArchive* headers) {
    char buffer[256] = {};
    const int got = stream.ReadFully(buffer, static_cast<int>(std::min<size_t>(length, 255)));
    if (headers && got > 0) headers->DecryptHeaderBytes(reinterpret_cast<uint8_t*>(buffer), static_cast<size_t>(got));
    return std::string(buffer);
}

// Whether an extra field holds a ZIP64 block, whatever its values: a member
// with one has 64-bit sizes in its data descriptor.
bool HasZip64Field(const uint8_t* extra, size_t length) {
    for (size_t pos = 0; length - pos >= 4; pos += 4 + static_cast<size_t>(Le16(extra + pos + 2))) {
        if (Le16(extra + pos) == 0x0001) return true;
        if (Le16(extra + pos + 2) > length - pos - 4) break;
    }
    return false;
}

}  // namespace

TUnZip::TUnZip() { diskSpann_.Init(*this); }
TUnZip::~TUnZip() = default;

bool TUnZip::CheckPassword(std::array<uint8_t, 24>& header) {
    return cipher_.CheckEncryptionHeader(header, local_.flag, local_.crc, local_.dosDateTime, currentPassword_);
}

std::string TUnZip::StoredNameOf(const std::string& raw, uint16_t flag) const {
    return SlashToBackslash(MemberNameToUtf8(raw, (flag & 0x0800) != 0, TranslateOemChar));
}

bool TUnZip::SizesFollowData(const TLocalHeader& header) {
    return (header.flag & 0x0008) != 0 && header.sizes.Compressed() == 0;
}

void TUnZip::CountListed(uint32_t dosDateTime, uint16_t flag, uint64_t compressed, uint64_t uncompressed) {
    if (static_cast<int32_t>(dosDateTime) > static_cast<int32_t>(newestMemberDate_)) newestMemberDate_ = dosDateTime;
    if (flag & 1) compressed = compressed >= 12 ? compressed - 12 : 0;
    totalPacked_ += static_cast<int64_t>(std::min<uint64_t>(compressed, kMaxMemberSize));
    totalUnpacked_ += static_cast<int64_t>(std::min<uint64_t>(uncompressed, kMaxMemberSize));
}

void TUnZip::ExtractArchive(std::unique_ptr<TStream32>& archiveStream) {
    messageShown_ = false;
    resyncShift_ = 0;
    list_.Init();
    trailing_.clear();
    spans_.Clear();
    try {
        if (!archiveStream) return;
        const TZipDirectory& dir = ZipDirectory();
        lastVolume_ = static_cast<int>(std::min<uint32_t>(dir.thisDisk, 0xFFFF)) + 1;
        currentVolumeNumber_ = lastVolume_;
        if (ArcType() == TArcType::atZipDS) {
            // The last disk holds the directory; the application offers no
            // disk dialogue, so this normally ends the run.
            diskSpann_.Init(*this);
            if (!diskSpann_.NextDisk(archiveStream)) {
                list_.Clear();
                return;
            }
        }
        const bool localMode = FoundHeaders() == THeaderTypeState::Only(THeaderType::htLocal);
        size_t listed = 0;
        {
            TTimerPause pause(timer_);
            listed = localMode ? ScanLocalHeaders(*archiveStream) : ReadCentralDirectory(*archiveStream);
        }
        if (listed > 0) ExtractEntries(archiveStream, !localMode);
    } catch (...) {
    }
    list_.Clear();
    trailing_.clear();
    output_.reset();
}

bool TUnZip::ReadLocalHeader(TStream32& stream, int64_t position, TLocalHeader& header) {
    uint8_t raw[kLocalHeaderSize] = {};
    if (!ReadAt(stream, position, raw, static_cast<int>(kLocalHeaderSize))) return false;
    bool enciphered = false;
    if (!IsLocal(Le32(raw), enciphered)) return false;
    if (enciphered && !DecryptZipHeader(raw, kLocalHeaderSize)) return false;
    const platform::zipformat::LocalHeader fields = platform::zipformat::DecodeLocalHeader(raw);
    header = TLocalHeader{};
    header.flag = fields.flag;
    header.method = fields.method;
    header.dosDateTime = fields.DosDateTime();
    header.crc = fields.crc;
    header.sizes.compressed = fields.compressedSize;
    header.sizes.uncompressed = fields.uncompressedSize;
    header.nameLength = fields.nameLength;
    header.extraLength = fields.extraLength;
    header.name = ReadNameField(stream, header.nameLength, enciphered ? this : nullptr);
    const int64_t extraAt = position + static_cast<int64_t>(kLocalHeaderSize) + header.nameLength;
    if (header.extraLength > 0 && stream.Seek(extraAt, soFromBeginning) == extraAt) {
        std::vector<uint8_t> extra(header.extraLength);
        const size_t got = static_cast<size_t>(std::max(stream.ReadFully(extra.data(), header.extraLength), 0));
        ParseExtraFields(extra.data(), got, header.sizes, TExtraMode::emLocal);
        header.zip64Field = HasZip64Field(extra.data(), got);
    }
    return true;
}

size_t TUnZip::ReadCentralDirectory(TStream32& stream) {
    const TZipDirectory& dir = ZipDirectory();
    int64_t at = ArchiveStart();
    if (at < 0 || dir.thisDisk < dir.directoryDisk) return 0;
    const bool checkLocal = ArcType() != TArcType::atZipDS && ArcType() != TArcType::atZipMV;
    for (size_t index = 0; !GetCancel(); ++index) {
        uint8_t record[kCentralHeaderSize] = {};
        if (!ReadAt(stream, at, record, static_cast<int>(kCentralHeaderSize))) break;
        bool enciphered = false;
        if (ClassifyZipSignature(Le32(record), THeaderType::htCentral, enciphered) != THeaderType::htCentral) break;
        if (enciphered && !DecryptZipHeader(record, kCentralHeaderSize)) break;
        const platform::zipformat::CentralHeader fields = platform::zipformat::DecodeCentralHeader(record);
        const uint16_t flag = fields.flag;
        const uint16_t nameLength = fields.nameLength;
        const uint16_t extraLength = fields.extraLength;
        const uint16_t commentLength = fields.commentLength;
        const std::string rawName = ReadNameField(stream, nameLength, enciphered ? this : nullptr);
        TZipSizeFields sizes;
        sizes.compressed = fields.compressedSize;
        sizes.uncompressed = fields.uncompressedSize;
        sizes.localOffset = fields.localHeaderOffset;
        const int64_t extraAt = at + static_cast<int64_t>(kCentralHeaderSize) + nameLength;
        if (extraLength > 0 && stream.Seek(extraAt, soFromBeginning) == extraAt)
            ReadExtraFields(stream, extraLength, sizes, TExtraMode::emCentral);
        const std::string name = StoredNameOf(rawName, flag);

        if (IsMemberSelected(name, FileSpec, RecurseDirs, &ExcludeSpec)) {
            TZipEntry entry;
            entry.attributes = fields.externalAttributes;
            entry.disk = static_cast<uint16_t>(fields.diskNumberStart + (ArcType() == TArcType::atZipDS ? 1 : 0));
            // Names ending in a separator are folders whatever the
            // attributes say (archives made on Unix set no DOS bits).
            entry.folder = (entry.attributes & 0x10) != 0 || (!name.empty() && name.back() == '\\');
            entry.position = static_cast<int64_t>(std::min<uint64_t>(sizes.LocalOffset(), kMaxMemberSize)) +
                             SfxOffset() + resyncShift_;
            bool found = true;
            if (checkLocal) {
                uint8_t header[kLocalHeaderSize];
                bool localEnciphered = false;
                const auto isHeaderAt = [&](int64_t position) {
                    return ReadAt(stream, position, header, static_cast<int>(kLocalHeaderSize)) &&
                           IsLocal(Le32(header), localEnciphered);
                };
                found = isHeaderAt(entry.position);
                // A directory that moved for another reason than data in
                // front (a writer that left its data descriptors out of the
                // offsets) leaves some headers where they were stored.
                if (!found && SfxOffset() > 0 && isHeaderAt(entry.position - SfxOffset())) {
                    entry.position -= SfxOffset();
                    found = true;
                }
                if (!found && index == 0) {
                    const int64_t shift = ResyncLocalHeader(stream, entry.position);
                    if (shift > 0) {
                        resyncShift_ = shift;
                        entry.position += shift;
                        found = true;
                    }
                }
            }
            if (!found) {
                ReportError(name, "", currentVolume_, E_BAD_LOCAL_OFFSET);
            } else {
                // The record as read, its sizes with their high parts, and
                // the stored name.
                std::vector<uint8_t> blob(kCentralBlobSize + name.size());
                std::memcpy(blob.data(), record, kCentralHeaderSize);
                PutLe32(blob.data() + platform::zipformat::central::kCompressedSize, sizes.compressed);
                PutLe32(blob.data() + platform::zipformat::central::kUncompressedSize, sizes.uncompressed);
                PutLe32(blob.data() + platform::zipformat::central::kLocalHeaderOffset, sizes.localOffset);
                PutLe16(blob.data() + kCentralHeaderSize, sizes.highs.compressed);
                PutLe16(blob.data() + kCentralHeaderSize + 2, sizes.highs.uncompressed);
                PutLe16(blob.data() + kCentralHeaderSize + 4, sizes.highs.offset);
                std::memcpy(blob.data() + kCentralBlobSize, name.data(), name.size());
                if (!list_.Add(&entry, blob.data(), static_cast<uint16_t>(blob.size()))) break;
                CountListed(fields.DosDateTime(), flag, sizes.Compressed(), sizes.Uncompressed());
            }
        }
        at += static_cast<int64_t>(kCentralHeaderSize) + nameLength + extraLength + commentLength;
    }
    return list_.Count();
}

int64_t TUnZip::ResyncLocalHeader(TStream32& stream, int64_t position) {
    const int64_t back = stream.Position();
    std::vector<uint8_t> block(32768);
    if (stream.Seek(position + 1, soFromBeginning) == position + 1) {
        const int got = stream.ReadFully(block.data(), static_cast<int>(block.size()));
        for (int k = 0; k + 4 <= got; ++k) {
            bool enciphered = false;
            if (block[static_cast<size_t>(k)] != 'P' || !IsLocal(Le32(&block[static_cast<size_t>(k)]), enciphered))
                continue;
            uint8_t header[kLocalHeaderSize];
            if (ReadAt(stream, position + 1 + k, header, static_cast<int>(kLocalHeaderSize)) &&
                IsLocal(Le32(header), enciphered))
                return k + 1;
        }
    }
    stream.Seek(back, soFromBeginning);
    return 0;
}

size_t TUnZip::ScanLocalHeaders(TStream32& stream) {
    if (OnCorruptZipHeader) {
        bool cancel = true;
        OnCorruptZipHeader(*this, FoundHeaders(), cancel);
        if (cancel) return 0;
    }
    int64_t at = ArchiveStart();
    if (at < 0) return 0;
    uint8_t first[4] = {};
    if (ReadAt(stream, at, first, 4) && Le32(first) == platform::zipformat::kDataDescriptorSignature) at += 4;
    const int64_t size = stream.Size();
    TLocalHeader header;
    const auto keepGoing = [this] {
        if (Pump) Pump();
        return !GetCancel();
    };
    TTrailingSizesFinder finder;
    // What proving the ends of deflated members inflated, selected or not:
    // the archive's bound holds for it as for what is written.
    uint64_t inflated = 0;
    // The walk ends in silence only at the end of the file or at the
    // directory; anywhere else the rest of the archive is told as passed
    // over, whatever the masks select.
    while (!GetCancel() && at < size) {
        if (!ReadLocalHeader(stream, at, header)) {
            TellWalkEnd(stream, at, size);
            break;
        }
        const std::string name = StoredNameOf(header.name, header.flag);
        const int64_t dataAt = at + static_cast<int64_t>(kLocalHeaderSize) + header.nameLength + header.extraLength;
        if (dataAt > size) {
            PassOver(ArchiveFile(), TPassOverReason::poWalkCut);
            break;
        }
        std::optional<TTrailingSizes> trailing;
        if (SizesFollowData(header)) {
            // An encrypted member's data is not looked into without its
            // password: its end stays unknown.
            const TTrailingBounds bounds{Budget.maxMemberBytes,
                                         inflated < Budget.maxArchiveBytes ? Budget.maxArchiveBytes - inflated : 0};
            trailing = (header.flag & 1) != 0
                           ? TTrailingSizes{}
                           : finder.Find(stream, dataAt, header.method, header.zip64Field, bounds, keepGoing);
            inflated += trailing->inflated;
        }
        const bool proven = trailing && trailing->end == TTrailingSizes::TEnd::kFound;
        uint64_t compressed = header.sizes.Compressed();
        uint64_t uncompressed = header.sizes.Uncompressed();
        if (proven) {
            compressed = trailing->compressed;
            uncompressed = trailing->uncompressed;
        }
        const int64_t dataEnd = dataAt + static_cast<int64_t>(std::min<uint64_t>(compressed, kMaxMemberSize));
        // The file ends inside the data its local header declares, or
        // before the end of data whose sizes follow it (an interrupted
        // download): nothing follows it, and the member is told when it is
        // met, as one that cannot be searched whole, if selected.
        const bool cut = trailing ? trailing->end == TTrailingSizes::TEnd::kCut : dataEnd > size;
        const bool ends = trailing && !proven && !cut;
        if (!name.empty() && IsMemberSelected(name, FileSpec, RecurseDirs, &ExcludeSpec)) {
            TZipEntry entry;
            entry.disk = 1;
            entry.position = at;
            if (!list_.Add(&entry, nullptr, 0)) break;
            trailing_.push_back(trailing);
            CountListed(header.dosDateTime, header.flag, compressed, uncompressed);
        } else if (ends) {
            // Not listed, but what follows it is lost all the same.
            BuildOutputFileName(name);
            PassOver(outputPath_, trailing->end == TTrailingSizes::TEnd::kTooLarge ? TPassOverReason::poTooLargeWalkEnd
                                                                                   : TPassOverReason::poNoSizes);
        }
        // Past a member whose end is not known no header is known.
        if (ends || cut) break;
        int64_t next = dataEnd + (trailing ? trailing->descriptorSize : 0);
        if (!trailing && (header.flag & 0x0008) != 0 && next < size && !RecordAt(stream, next)) {
            // Sizes in the local header and, as bit 3 says, again after the
            // data (Info-ZIP writes every encrypted member so).
            if (const std::optional<uint32_t> length =
                    RepeatedDescriptorAt(stream, next, header.crc, compressed, uncompressed, header.zip64Field))
                next += *length;
        }
        if (next > size) {
            PassOver(ArchiveFile(), TPassOverReason::poWalkCut);
            break;
        }
        at = next;
    }
    return list_.Count();
}

bool TUnZip::RecordAt(TStream32& stream, int64_t position) {
    uint8_t signature[4] = {};
    return ReadAt(stream, position, signature, 4) && NextRecordOf(Le32(signature)) != TNextRecord::kOther;
}

void TUnZip::TellWalkEnd(TStream32& stream, int64_t position, int64_t size) {
    uint8_t signature[4] = {};
    const auto want = static_cast<int>(std::min<int64_t>(4, size - position));
    const int got = stream.Seek(position, soFromBeginning) == position ? stream.ReadFully(signature, want) : 0;
    if (got == 4 && NextRecordOf(Le32(signature)) == TNextRecord::kDirectory) return;
    // The file ends inside what may begin the directory ("P", "PK", "PK\1"):
    // the walk ends there as at a whole one, though "P" and "PK" may as well
    // begin a local header.
    if (got > 0 && BeginsDirectory(signature, static_cast<size_t>(got))) return;
    // The file ends inside what begins as a local header.
    bool cutHeader = got > 0 && size - position < static_cast<int64_t>(kLocalHeaderSize);
    for (int i = 0; i < got && cutHeader; ++i) {
        const uint8_t b = signature[i];
        cutHeader = i == 0 ? b == 'P' : i == 1 ? b >= 'K' && b <= 'N' : i == 2 ? b == 3 : b == 4;
    }
    PassOver(ArchiveFile(), cutHeader ? TPassOverReason::poWalkCut : TPassOverReason::poWalkNoHeader);
}

}  // namespace lorvane::archives
