// The walk over the listed members and the steps of one member: volume,
// local header, password, output file, decoding, CRC test.
#include <algorithm>
#include <cstring>
#include <vector>

#include "archives/core/bytes.h"
#include "archives/core/errorcodes.h"
#include "archives/zip/unzip.h"
#include "archives/zip/zipentry.h"

namespace lorvane::archives {

using platform::zipformat::kCentralHeaderSize;
using platform::zipformat::kLocalHeaderSize;

bool TUnZip::SwitchToDisk(std::unique_ptr<TStream32>& archiveStream, uint32_t disk, size_t index) {
    if (ArcType() == TArcType::atZipDS) return index > 0 || diskSpann_.NextDisk(archiveStream);
    if (ArcType() != TArcType::atZipMV) return true;
    const int needed = static_cast<int>(disk) + 1;
    if (needed == currentVolumeNumber_) return true;
    int counter = needed - 1;
    if (!NextZipVolume(archiveStream, counter, lastVolume_)) return false;
    currentVolumeNumber_ = needed;
    return true;
}

bool TUnZip::NextVolumeForData(std::unique_ptr<TStream32>& archiveStream) {
    if (ArcType() == TArcType::atZipDS) return diskSpann_.NextDisk(archiveStream);
    if (ArcType() != TArcType::atZipMV || currentVolumeNumber_ >= lastVolume_) return false;
    int counter = currentVolumeNumber_;
    if (!NextZipVolume(archiveStream, counter, lastVolume_)) {
        SetCancelFlag(true);
        return false;
    }
    currentVolumeNumber_ = counter;
    return true;
}

void TUnZip::ExtractEntries(std::unique_ptr<TStream32>& archiveStream, bool centralMode) {
    bytesRemaining_ = totalUnpacked_;
    memberInfo_.archiveTotal = static_cast<uint64_t>(totalUnpacked_);
    for (size_t i = 0; i < list_.Count(); ++i) {
        if (GetCancel()) break;
        TZipEntry entry;
        std::memcpy(&entry, list_.Items(i), sizeof entry);
        // The local-header walk reads the one file it opened.
        if ((centralMode && !SwitchToDisk(archiveStream, entry.disk, i)) || !archiveStream) break;
        const std::vector<uint8_t>* blob = centralMode && i < list_.Blobs().size() ? &list_.Blobs()[i] : nullptr;
        if (!ReadLocalHeader(*archiveStream, entry.position, local_)) {
            // A volume's header is looked at only now; the others were
            // there while listing.
            const std::string name = blob && blob->size() > kCentralBlobSize
                                         ? std::string(blob->begin() + kCentralBlobSize, blob->end())
                                         : std::string();
            ReportError(name, "", currentVolume_, E_BAD_LOCAL_OFFSET);
            continue;
        }
        uint32_t centralCrc = 0;
        uint64_t centralCompressed = 0;
        if (blob) {
            const uint8_t* c = blob->data();
            const platform::zipformat::CentralHeader record =
                platform::zipformat::DecodeCentralHeader(platform::zipformat::RecordBytes<kCentralHeaderSize>(c));
            memberInfo_.flag = record.flag;
            memberInfo_.method = record.method;
            centralCrc = record.crc;
            TZipSizeFields central;
            central.compressed = record.compressedSize;
            central.uncompressed = record.uncompressedSize;
            central.highs.compressed = Le16(c + kCentralHeaderSize);
            central.highs.uncompressed = Le16(c + kCentralHeaderSize + 2);
            // The local header's ZIP64 values when it has them, else the
            // central directory's: a member is never cut to 32 bits.
            if (local_.sizes.highs.compressed != 0) central.highs.compressed = local_.sizes.highs.compressed;
            if (local_.sizes.highs.uncompressed != 0) central.highs.uncompressed = local_.sizes.highs.uncompressed;
            centralCompressed = central.Compressed();
            memberInfo_.compressedSize = std::min(central.Compressed(), kMaxMemberSize);
            memberInfo_.uncompressedSize = std::min(central.Uncompressed(), kMaxMemberSize);
        } else {
            memberInfo_.flag = local_.flag;
            memberInfo_.method = local_.method;
            memberInfo_.compressedSize = std::min(local_.sizes.Compressed(), kMaxMemberSize);
            memberInfo_.uncompressedSize = std::min(local_.sizes.Uncompressed(), kMaxMemberSize);
        }
        const TTrailingSizes* trailing =
            !centralMode && i < trailing_.size() && trailing_[i] ? &*trailing_[i] : nullptr;
        if (trailing && trailing->end == TTrailingSizes::TEnd::kFound) {
            // What the data descriptor after the data says, as proven by the walk.
            memberInfo_.compressedSize = std::min(trailing->compressed, kMaxMemberSize);
            memberInfo_.uncompressedSize = std::min(trailing->uncompressed, kMaxMemberSize);
            local_.crc = trailing->crc;
        }
        storedName_ = StoredNameOf(local_.name, local_.flag);
        BuildOutputFileName(storedName_);
        if (trailing && trailing->end != TTrailingSizes::TEnd::kFound) {
            // Its data has no known end, and the walk ended here: an empty
            // file would be searched as if it were the member.
            if (trailing->end == TTrailingSizes::TEnd::kTooLarge) {
                ReportError(ArchiveFile(), outputPath_, "0", E_DISK_FULL);
                PassOver(outputPath_, TPassOverReason::poTooLargeWalkEnd);
            } else if (trailing->end == TTrailingSizes::TEnd::kCut) {
                // The file ends before its end, as with sizes given first.
                ReportError(outputPath_, "", currentVolume_, E_READ_ERROR);
                PassOver(outputPath_, TPassOverReason::poDataCut, OutputFileDate(local_.dosDateTime));
            } else {
                ReportError(outputPath_, "", currentVolume_, E_UNSUPPORTED_ARCHIVE);
                PassOver(outputPath_, TPassOverReason::poNoSizes);
            }
            SkipMemberProgress(memberInfo_);
            continue;
        }
        const int64_t dataAt =
            entry.position + static_cast<int64_t>(kLocalHeaderSize) + local_.nameLength + local_.extraLength;
        const int64_t dataEnd = dataAt + static_cast<int64_t>(memberInfo_.compressedSize);
        // The file ends inside the member's data (an interrupted download,
        // or sizes that say more than there is): a part would be searched
        // as if it were the whole member. In a split set the data goes on
        // in the next volume.
        if (dataEnd > archiveSize_ && ArcType() != TArcType::atZipDS && ArcType() != TArcType::atZipMV) {
            ReportError(outputPath_, "", currentVolume_, E_READ_ERROR);
            PassOver(outputPath_, TPassOverReason::poDataCut, OutputFileDate(local_.dosDateTime));
            SkipMemberProgress(memberInfo_);
            continue;
        }
        if (!spans_.Take(entry.disk, entry.position, std::min(dataEnd, std::max(archiveSize_, dataAt)))) {
            ReportError(storedName_, "", currentVolume_, E_BAD_LOCAL_OFFSET);
            PassOver(outputPath_, TPassOverReason::poDamaged);
            SkipMemberProgress(memberInfo_);
            continue;
        }
        if (archiveStream->Seek(dataAt, soFromBeginning) != dataAt) continue;
        ExtractMember(archiveStream, entry.attributes, centralMode && entry.folder != 0, centralCrc, centralCompressed,
                      centralMode);
    }
}

void TUnZip::ExtractMember(std::unique_ptr<TStream32>& archiveStream, uint32_t attributes, bool isFolder,
                           uint32_t centralCrc, uint64_t centralCompressed, bool centralMode) {
    try {
        if (!isFolder) {
            // A member without a decoder (AES and strong encryption among
            // them) is neither asked a password for nor given a file: an
            // empty file would be searched as if it were the member.
            if (!Decodable()) {
                ReportError(outputPath_, "", currentVolume_, E_UNSUPPORTED_METHOD);
                SkipMemberProgress(memberInfo_);
                return;
            }
            if (!MemberWithinBudget(memberInfo_.uncompressedSize, local_.dosDateTime)) {
                SkipMemberProgress(memberInfo_);
                return;
            }
        }
        if (!BeginMember(isFolder)) {
            SkipMemberProgress(memberInfo_);
            return;
        }
        memberEncrypted_ = !isFolder && (memberInfo_.flag & 1) != 0;
        if (memberEncrypted_ && !passwordFailed_ && !VerifyPassword(*archiveStream)) passwordFailed_ = true;

        uint32_t expectedCrc = local_.crc;
        // Whether the member's data went through its decoder into its file.
        bool decoded = false;
        decodeFailed_ = false;
        if (isFolder) {
            if (CreateStoredDirs && !ForceOutputFolder(outputPath_)) {
                RunningCrc32 = expectedCrc ^ 1u;  // the CRC test reports the failure
            } else {
                RunningCrc32 = expectedCrc;
            }
        } else if (!CreateOutputFile(output_, outputPath_)) {
            ReportError(outputPath_, "", currentVolume_, E_OPEN_ERROR);
            PassOverUncreated(local_.dosDateTime);
            SkipMemberProgress(memberInfo_);
            if (filesExtracted_ > 0) --filesExtracted_;
        } else if (memberEncrypted_ && passwordFailed_) {
            // Skipped without a file; the CRC test still runs, on whatever
            // the register holds.
            if (filesExtracted_ > 0) --filesExtracted_;
            SkipMemberProgress(memberInfo_);
            outputPath_ = storedName_;
        } else {
            // A member whose CRC follows its data has 0 in its local header.
            if (centralMode && centralCompressed != 0 && expectedCrc == 0) expectedCrc = centralCrc;
            try {
                DecodeMember(archiveStream);
            } catch (...) {
                RunningCrc32 ^= 0xFFFFFFFFu;
                CloseOutputFile(output_, outputPath_, local_.dosDateTime, attributes);
                throw;
            }
            RunningCrc32 ^= 0xFFFFFFFFu;
            CloseOutputFile(output_, outputPath_, local_.dosDateTime, attributes);
            decoded = true;
        }
        // Only a member decoded into its file has a register of its own to
        // test: the others' test runs on what the last one left there. What
        // was written of a damaged member stays and is searched, so the
        // result must say it is not the whole member; one cut short while it
        // was written is gone and was told then.
        const bool crcPassed = CheckCrc(32, expectedCrc);
        if (decoded && (!crcPassed || decodeFailed_) && !MemberCut() && !GetCancel())
            PassOver(outputPath_, TPassOverReason::poDamagedData, OutputFileDate(local_.dosDateTime));
    } catch (...) {
        // A member's failure never ends the walk.
        output_.reset();
    }
}

}  // namespace lorvane::archives
