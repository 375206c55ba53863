/*
 * Holds the shared state of an extraction run and the byte path of each member. ReadBlock reads
 * and decrypts archive bytes and folds them into the CRC. WriteBlock decrypts PKWARE data and
 * hands it to WriteOutput, which trims each write to the size bounds and the free room and
 * abandons the member when a write falls short. Errors reach the application through OnError, and
 * members that are skipped or cut reach it through OnPassOver, whose date and error can only be
 * read during that call.
 */
#include "archives/component/zipcommon.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "archives/component/outputpath.h"
#include "archives/core/crc.h"
#include "archives/core/dosdate.h"
#include "archives/core/errorcodes.h"
#include "archives/core/paths.h"
#include "archives/core/percent.h"

namespace lorvane::archives {

TZipCommon::TZipCommon() = default;
TZipCommon::~TZipCommon() = default;

void TZipCommon::SetExtractDir(const std::string& value) {
    // An empty value falls back to the archive's own folder.
    extractDir_ = value.empty() ? ExtractFilePath(ArchiveFile()) : ExtractFilePath(AppendDirTail(value));
}

// Values outside 2000..32767 are clamped, so 500 becomes 2000.
void TZipCommon::SetZipCmntBufSize(int value) { zipCmntBufSize_ = std::clamp(value, 2000, 32767); }

void TZipCommon::ReportError(const std::string& fileName, const std::string& extendedMsg, const std::string& volumeId,
                             int eCode) {
    TTimerPause pause(timer_);
    // Once the run is cancelled, every report carries E_USER_CANCELED instead of its own code.
    if (OnError) OnError(*this, fileName, extendedMsg, volumeId, GetCancel() ? E_USER_CANCELED : eCode);
}

void TZipCommon::RaiseError(const std::string& fileName, const std::string& extendedMsg, const std::string& volumeId,
                            int eCode) {
    ReportError(fileName, extendedMsg, volumeId, eCode);
    // The throw happens only when the run is not cancelled, so a cancelled run unwinds through its
    // flag instead.
    if (!GetCancel()) throw E_RAISE(eCode);
}

bool TZipCommon::GetCancel() const { return *cancelPtr_; }

void TZipCommon::SetCancel(bool value) {
    *cancelPtr_ = value;
    // Setting cancel reports it once; clearing it reports nothing.
    if (value) ReportError(outputPath_, "", currentVolume_, E_USER_CANCELED);
}

void TZipCommon::ReportProgress(int64_t total, int64_t memberSize, int64_t memberDone) {
    try {
        byFile_ = Percent(memberSize, memberDone);
        // The archive share comes from total minus bytesRemaining_: a total of 1000 with 250 left
        // gives Percent(1000, 750).
        byArchive_ = Percent(total, total - bytesRemaining_);
        DoProgress(byFile_, byArchive_);
    } catch (...) {
        // Progress must never end a member.
    }
}

void TZipCommon::DoProgress(uint8_t byFile, uint8_t byArchive) {
    if (Pump) Pump();
    if (OnProgress) OnProgress(*this, byFile, byArchive);
}

void TZipCommon::BuildOutputFileName(const std::string& storedName) {
    outputPath_.clear();
    if (storedName.empty()) return;
    // An empty folder is filled from the archive's folder first, then from the process's current
    // folder.
    if (extractDir_.empty()) SetExtractDir("");
    if (extractDir_.empty()) extractDir_ = CurrentFolder();
    const TMemberPath parts = SplitMemberName(storedName);
    // A name with nothing left after the cleaning is written nowhere.
    if (parts.Empty()) return;
    std::string path = extractDir_;
    // Without UseStoredDirs the stored folders are dropped, and every file lands directly in the
    // extraction folder.
    if (UseStoredDirs)
        for (const std::string& folder : parts.folders) path += folder + '/';
    outputPath_ = path + parts.file;
}

uint32_t TZipCommon::OutputFileDate(uint32_t storedDosDateTime) const {
    switch (DateAttribute) {
        case TDateAttribute::daSysDate: return NowDosDateTime();
        // daMaxFileDate gives every file the same newestMemberDate_.
        case TDateAttribute::daMaxFileDate: return newestMemberDate_;
        default: return storedDosDateTime;
    }
}

int TZipCommon::ReadBlock(TStream32& stream, uint8_t* buffer, int count, uint8_t crcKind, bool decrypt) {
    if (count <= 0) return 0;
    // A read error counts as zero bytes, so decryption and the CRC cover only bytes that were
    // actually read.
    const int n = std::max(stream.Read(buffer, count), 0);
    DecryptBuffer(decrypt, buffer, n);
    UpdateCrc(crcKind, buffer, n);
    return n;
}

void TZipCommon::DecryptBuffer(bool decrypt, uint8_t* buffer, int count) {
    if (!decrypt || count <= 0) return;
    if (IsPkwareCipherType(ArcType())) {
        cipher_.DecipherBuffer(buffer, static_cast<size_t>(count));
    } else if ((ArcType() == TArcType::atArj || ArcType() == TArcType::atArjExe) && !currentPassword_.empty()) {
        for (int i = 0; i < count; ++i) {
            buffer[i] = static_cast<uint8_t>(buffer[i] ^ static_cast<uint8_t>(currentPassword_[arjKeyPos_]));
            arjKeyPos_ = (arjKeyPos_ + 1) % currentPassword_.size();
        }
    }
}

int TZipCommon::WriteBlock(TStream32* outStream, uint8_t* buffer, int count, bool updateCrc, uint8_t crcKind,
                           bool decrypt) {
    // Only PKWARE data is decrypted here, and only when the CRC is updated; ARJ data was already
    // decrypted in ReadBlock.
    if (decrypt && updateCrc && IsPkwareCipherType(ArcType()) && count > 0)
        cipher_.DecipherBuffer(buffer, static_cast<size_t>(count));
    return WriteOutput(outStream, buffer, count, updateCrc, crcKind);
}

namespace {

// The result saturates at 0, so a bound already passed never wraps around.
uint64_t Left(uint64_t bound, uint64_t used) { return used < bound ? bound - used : 0; }

}  // namespace

uint64_t TZipCommon::SizeLeft() const {
    return std::min(Left(Budget.maxMemberBytes, memberWritten_), Left(Budget.maxArchiveBytes, archiveWritten_));
}

uint64_t TZipCommon::RoomLeft(uint64_t wanted) {
    // Free space is asked for again when it is unknown, when the cached figure is below the
    // request, or after kFreeSpaceRecheckBytes have been written since the last ask; in between,
    // WriteOutput lowers the cached figure itself.
    if (!freeRoom_ || *freeRoom_ < wanted || writtenSinceFreeAsked_ >= kFreeSpaceRecheckBytes) {
        const std::optional<uint64_t> room = Budget.roomAt ? Budget.roomAt(extractDir_) : std::nullopt;
        // A disk that cannot tell is bounded by the other limits and by
        // its own full-disk answer.
        freeRoom_ = room ? *room : UINT64_MAX;
        writtenSinceFreeAsked_ = 0;
    }
    // The room is also capped by what remains of the archive's share.
    return std::min(*freeRoom_, Left(Budget.shareBytes, archiveWritten_));
}

uint64_t TZipCommon::WritableBytes(uint64_t wanted) {
    const uint64_t size = SizeLeft();
    // The room query uses the request already trimmed to the size bound, so a request the size
    // bound cuts anyway does not force a fresh ask.
    return std::min(size, RoomLeft(std::min(wanted, size)));
}

int TZipCommon::WriteOutput(TStream32* outStream, const uint8_t* buffer, int count, bool updateCrc, uint8_t crcKind) {
    if (count <= 0 || !outStream) return 0;
    const auto wanted = static_cast<uint64_t>(count);
    const uint64_t size = SizeLeft();
    const uint64_t room = RoomLeft(std::min(wanted, size));
    // Only what fits all three bounds is written: with 1000 wanted, 600 size left and 800 room,
    // 600 bytes go out and the member is then cut.
    const int fits = static_cast<int>(std::min({size, room, wanted}));
    const int written = fits > 0 ? std::max(outStream->Write(buffer, fits), 0) : 0;
    const auto n = static_cast<uint64_t>(written);
    memberWritten_ += n;
    archiveWritten_ += n;
    writtenSinceFreeAsked_ += n;
    if (freeRoom_) *freeRoom_ = Left(*freeRoom_, n);
    // LastError is read only when a write was actually tried.
    const int err = fits > 0 ? outStream->LastError() : 0;
    const bool failed = written < fits || err != 0;
    // A member that cannot be written whole leaves no part of itself behind:
    // a part would be searched as if it were all of the member. Its file
    // goes, the tally hears of it once, and the extractor goes on with the
    // members after it. Only a disk that is really full gets the box; the
    // file size limit, data that runs past what its member declared, a disk
    // that others filled meanwhile and any other failed write tell the tally
    // alone.
    if (failed || fits < count) {
        const bool diskFull = err == ENOSPC || err == EDQUOT;
        const bool bounded = diskFull || err == EFBIG || !failed;
        // A short write that names no error is still a failed one.
        const int error = bounded ? 0 : err != 0 ? err : EIO;
        // The first match decides: full disk, then the file size limit, then a real error; a pure
        // bound cut is poTooLarge when the size bound was the tighter one, otherwise poNoRoom.
        const TPassOverReason reason = diskFull       ? TPassOverReason::poNoRoom
                                       : err == EFBIG ? TPassOverReason::poFileSizeLimit
                                       : error != 0   ? TPassOverReason::poWriteFailed
                                       : size <= room ? TPassOverReason::poTooLarge
                                                      : TPassOverReason::poNoRoom;
        // A member that met a bound starts the count again, as a full disk
        // does; one whose write failed is only not counted.
        if (bounded) filesExtracted_ = 0;
        else if (filesExtracted_ > 0) --filesExtracted_;
        std::vector<std::string> parts;
        // The file is removed only when its path checks out below the extraction folder.
        if (RelativeComponents(extractDir_, outputPath_, parts)) ::unlink(outputPath_.c_str());
        memberCut_ = true;
        PassOver(outputPath_, reason, 0, error);
        // A full disk throws through RaiseError unless the run is cancelled; the other cuts throw
        // EBudgetCut below, likewise only when not cancelled.
        if (diskFull) RaiseError(ArchiveFile(), outputPath_, "0", E_DISK_FULL);
        else if (bounded) ReportError(ArchiveFile(), outputPath_, "0", E_DISK_FULL);
        else ReportError(outputPath_, "", ArchiveFile(), E_WRITE_ERROR);
        if (!GetCancel()) throw EBudgetCut();
        return written;
    }
    // The CRC takes in a write only after it has succeeded whole.
    if (updateCrc) UpdateCrc(crcKind, buffer, count);
    return count;
}

int64_t TZipCommon::CopyStoredData(TStream32& archiveStream, TStream32* outStream, const TMemberInfo& info,
                                   uint8_t crcKind) {
    // The size is capped at 2^62 so the signed count cannot overflow.
    const auto size = static_cast<int64_t>(std::min<uint64_t>(info.uncompressedSize, uint64_t{1} << 62));
    int64_t left = size;
    int chunk = static_cast<int>(std::min<int64_t>(left, 32768));
    // chunk only ever shrinks after this point, so the buffer sized here fits every read.
    std::vector<uint8_t> buffer(static_cast<size_t>(chunk) + 1);
    const bool encrypted = (info.flag & 1) != 0;
    const bool arj = ArcType() == TArcType::atArj || ArcType() == TArcType::atArjExe;
    while (left > 0) {
        // ARJ data is decrypted on read; PKWARE decryption is left to WriteBlock through the
        // encrypted flag.
        const int n = ReadBlock(archiveStream, buffer.data(), chunk, 0, encrypted && arj);
        if (n <= 0) break;
        left -= n;
        bytesRemaining_ -= n;
        const int written = WriteBlock(outStream, buffer.data(), n, true, crcKind, encrypted);
        if (size - left > 0) ReportProgress(totalPacked_, size, size - left);
        // A short write was reported once; the rest would only repeat it.
        if (written < n || GetCancel()) break;
        if (left <= 32768) chunk = static_cast<int>(left);
    }
    // The bytes left unread: 0 when the whole member was copied, more when the stream ended early,
    // a write fell short or the run was cancelled.
    return left;
}

void TZipCommon::UpdateCrc(uint8_t kind, const uint8_t* buffer, int count) {
    if (count <= 0) return;
    // Kinds other than 32 and 16 update nothing, as kind 0 does for the reads above.
    if (kind == 32) RunningCrc32 = UpdateCrc32Register(RunningCrc32, buffer, static_cast<size_t>(count));
    else if (kind == 16) RunningCrc16 = UpdateCrc16Register(RunningCrc16, buffer, static_cast<size_t>(count));
}

void TZipCommon::PassOver(const std::string& fileName, TPassOverReason reason, uint32_t dosDateTime, int error) {
    // The handler can read the date and error only during the call; both are reset to 0
    // afterwards.
    passOverDate_ = dosDateTime;
    passOverError_ = error;
    if (OnPassOver) OnPassOver(*this, fileName, reason);
    passOverDate_ = 0;
    passOverError_ = 0;
}

void TZipCommon::ShowMessage(const std::string& text) {
    if (Notifier) Notifier->ShowMessage(text);
}

}  // namespace lorvane::archives
