/*
 * Common steps of an extraction run. Extract opens the archive stream, runs RunExtract with every
 * exception swallowed, and always closes the stream; ExtractArchive and CheckPassword do nothing
 * here. The per-member helpers share outputPath_, the counters ResetCounters clears, and the
 * timer, which TTimerPause holds still while events wait on the caller. Members are chosen by
 * IsMemberSelected, refused by MemberWithinBudget or BeginMember, written through
 * CreateOutputFile, then closed or discarded and judged by CheckCrc.
 */
#include "archives/component/customdclass.h"

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "archives/component/outputpath.h"
#include "archives/core/dosdate.h"
#include "archives/core/errorcodes.h"
#include "archives/core/masks.h"
#include "archives/core/paths.h"

namespace lorvane::archives {
namespace {

// Only ASCII letters are folded to upper case, and other bytes must match exactly, so "Read.TXT"
// equals "READ.txt".
bool SameCaseless(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

// The folder part of a stored name with a closing separator, for comparing
// a name's folder with a mask's.
std::string DirTail(const std::string& dir) {
    // "docs" becomes "docs\"; an empty folder stays empty, so a name without a folder compares
    // equal only to a mask without one.
    if (dir.empty() || dir.back() == '\\' || dir.back() == '/') return dir;
    return dir + '\\';
}

std::string BareName(const std::string& name) {
    // Cuts after the last backslash, slash or colon: "dir/sub/x.txt" gives "x.txt".
    const size_t sep = name.find_last_of("\\/:");
    return sep == std::string::npos ? name : name.substr(sep + 1);
}

// For these types OpenArchive opens no stream and leaves archiveStream empty.
bool IsRemote(TArcType t) {
    switch (t) {
        case TArcType::atAce:
        case TArcType::atAceExe:
        case TArcType::atCab:
        case TArcType::atCabExe:
        case TArcType::atRar:
        case TArcType::atRarExe: return true;
        default: return false;
    }
}

}  // namespace

int TCustomDClass::Extract() {
    // Each run starts uncancelled, also for the reports of the open step.
    SetCancelFlag(false);
    std::unique_ptr<TStream32> stream;
    if (!OpenArchive(stream)) return 0;
    int result = 0;
    try {
        result = RunExtract(stream);
    } catch (...) {
    }
    CloseArchive(stream);
    return result;
}

bool TCustomDClass::OpenArchive(std::unique_ptr<TStream32>& archiveStream) {
    if (ArchiveFile().empty()) {
        ReportError("", "", ArchiveFile(), E_FILE_NOT_FOUND);
        return false;
    }
    if (ArcType() == TArcType::atZipDS || ArcType() == TArcType::atZipMV) {
        const auto report = [this](const std::string& f, const std::string& m, const std::string& v, int code) {
            ReportError(f, m, v, code);
        };
        // Disk-set and multi-volume ZIP archives get their drive checked first, with problems
        // reported through ReportError.
        if (!diskManager_.CheckPathDrive(ArchiveFile(), notReady_, writeProtect_, report)) return false;
    }
    archiveStream.reset();
    if (HeadersEnciphered()) {
        ReportError("", "", ArchiveFile(), E_UNSUPPORTED_ARCHIVE);
        return false;
    }
    if (IsRemote(ArcType())) return true;
    auto stream = std::make_unique<TFileStream32>(ArchiveFile(), fmOpenRead | fmShareDenyWrite);
    archiveSize_ = stream->Size();
    if (stream->Handle() < 0) {
        ReportError("", "", ArchiveFile(), E_OPEN_ERROR);
        return false;
    }
    archiveStream = std::move(stream);
    return true;
}

int TCustomDClass::RunExtract(std::unique_ptr<TStream32>& archiveStream) {
    int result = 0;
    std::string remembered;
    // reset is set only once remembered holds archiveFile_, so an exception in ResetCounters never
    // overwrites the path with an empty one.
    bool reset = false;
    try {
        ResetCounters();
        remembered = archiveFile_;
        reset = true;
        try {
            if (OnActivate) OnActivate(*this);
            if (OnElapsedTime) timer_.Start();
            outputPath_.clear();
            ExtractArchive(archiveStream);
        } catch (...) {
        }
        // A separate try block makes the timer report and OnDeactivate run even when extraction
        // threw.
        try {
            if (OnElapsedTime) {
                timer_.Stop();
                OnElapsedTime(*this, static_cast<float>(timer_.Elapsed()));
            }
            if (OnDeactivate) OnDeactivate(*this);
        } catch (...) {
        }
        result = filesExtracted_;
    } catch (...) {
    }
    // A volume change may have moved the path on.
    if (reset) archiveFile_ = remembered;
    return result;
}

void TCustomDClass::CloseArchive(std::unique_ptr<TStream32>& archiveStream) { archiveStream.reset(); }

void TCustomDClass::ResetCounters() {
    SetCancel(false);
    filesExtracted_ = 0;
    memberEncrypted_ = false;
    passwordFailed_ = false;
    newestMemberDate_ = 0;
    totalPacked_ = 0;
    totalUnpacked_ = 0;
    bytesRemaining_ = 0;
    byArchive_ = 0;
    volumeNumber_ = -1;
    currentMember_ = &memberInfo_;
    arjKeyPos_ = 0;
    archiveWritten_ = 0;
    memberWritten_ = 0;
    memberCut_ = false;
    freeRoom_.reset();
    writtenSinceFreeAsked_ = 0;
    if (CpuType == TCpuType::cpt80486) CpuType = TCpuType::cptAuto;
    currentVolume_ = ArchiveFile();
}

void TCustomDClass::ExtractArchive(std::unique_ptr<TStream32>&) {}

bool TCustomDClass::CheckPassword(std::array<uint8_t, 24>&) { return false; }

// Each non-empty spec entry is tried in order; any exclusion match ends the search with false and
// an OnExcludeFile report.
bool TCustomDClass::IsMemberSelected(const std::string& name, std::vector<std::string>& fileSpec, bool recurseDirs,
                                     const std::vector<std::string>* excludeSpec) {
    if (name.empty()) return false;
    const std::string& fullName = name;
    std::string w = name;
    const std::string nameDir = DirTail(MemberDirPart(name));
    for (std::string& entry : fileSpec) {
        if (entry.empty()) continue;
        if (excludeSpec) {
            for (const std::string& mask : *excludeSpec) {
                if (MatchesMask(w, mask)) {
                    if (OnExcludeFile) OnExcludeFile(*this, w);
                    return false;
                }
            }
        }
        // An exact caseless match of the whole stored name selects it before any mask rules.
        if (SameCaseless(entry, fullName)) return true;
        w = fullName;
        const std::string entryDir = DirTail(MemberDirPart(entry));
        // With recursion, an entry without a folder is matched against the bare name only; without
        // recursion, an entry whose folder differs caselessly from the name's is skipped.
        if (recurseDirs) {
            if (entryDir.empty()) w = BareName(fullName);
        } else if (!SameCaseless(nameDir, entryDir)) {
            continue;
        }
        if (MatchesMask(w, entry)) return true;
        // A second try adds a dot to a dotless name and a dotless entry. The entry is changed in
        // the caller's fileSpec, so later calls see it with the dot.
        if (w.find('.') == std::string::npos) w += '.';
        if (entry.find('.') == std::string::npos) entry += '.';
        if (MatchesMask(w, entry)) return true;
    }
    return false;
}

bool TCustomDClass::MemberWithinBudget(uint64_t declaredSize, uint32_t storedDosDateTime) {
    // The per-member counters are cleared first, also for a member that is then refused.
    memberWritten_ = 0;
    memberCut_ = false;
    freeRoom_.reset();
    // Refused whole, before anything is written: a part of a member would
    // be searched as if it were all of it.
    TPassOverReason reason = TPassOverReason::poTooLarge;
    // A size above SizeLeft is too large; one that fits but exceeds RoomLeft has no room. With 100
    // left, a declared 150 gives poTooLarge.
    if (declaredSize <= SizeLeft()) {
        if (declaredSize <= RoomLeft(declaredSize)) return true;
        reason = TPassOverReason::poNoRoom;
    }
    PassOver(outputPath_, reason, OutputFileDate(storedDosDateTime));
    ReportError(ArchiveFile(), outputPath_, "0", E_DISK_FULL);
    return false;
}

bool TCustomDClass::BeginMember(bool isFolder) {
    // Folders pass at once, with no events, no overwrite check and no count.
    if (isFolder) return true;
    TTimerPause pause(timer_);
    bool extract = true;
    if (OnBegin) {
        // OnRenameFile is only asked when OnBegin is assigned; a non-empty answer replaces the
        // path after its folder is made.
        if (OnRenameFile) {
            std::string newName = outputPath_;
            OnRenameFile(*this, outputPath_, newName);
            if (!newName.empty()) {
                ForceOutputFolder(ExtractFilePath(newName));
                outputPath_ = newName;
            }
        }
        // filesExtracted_ + 1 is the number this member gets if it is accepted.
        OnBegin(*this, outputPath_, filesExtracted_ + 1, extract);
    }
    if (GetCancel() || !extract) return false;
    // Without ConfirmOverwrites the mode alone decides, whether or not the file exists. With it, a
    // path lstat cannot find is always accepted, and lstat counts a symbolic link as existing.
    bool accept = OverwriteMode == TOverwriteMode::omOverwrite;
    if (ConfirmOverwrites) {
        accept = true;
        struct stat st {};
        if (::lstat(outputPath_.c_str(), &st) == 0) {
            if (!OnFileExists) {
                ReportError(outputPath_, "OnFileExists", currentVolume_, E_EVENT_NOT_ASSIGNED);
                return false;
            }
            std::string newName = outputPath_;
            TOverwriteMode mode = OverwriteMode;
            OnFileExists(*this, outputPath_, newName, mode);
            // A different name is taken if the mode says overwrite or nothing exists there; the
            // same name needs omOverwrite.
            if (!newName.empty() && newName != outputPath_) {
                outputPath_ = newName;
                accept = mode == TOverwriteMode::omOverwrite || ::lstat(outputPath_.c_str(), &st) != 0;
            } else {
                accept = mode == TOverwriteMode::omOverwrite;
            }
        }
    }
    if (accept) ++filesExtracted_;
    return accept;
}

bool TCustomDClass::CreateOutputFile(std::unique_ptr<TStream32>& outStream, const std::string& path) {
    outStream.reset();
    memberWritten_ = 0;
    memberCut_ = false;
    // After a failed password on an encrypted member it reports success with no stream, and
    // createError_ keeps its earlier value.
    if (memberEncrypted_ && passwordFailed_) return true;
    createError_ = 0;
    // An empty path fails with createError_ 0, so PassOverUncreated reports nothing for it.
    if (path.empty()) return false;
    // errno is cleared so that a stale value is not taken for this call's; EIO is used when none
    // is set.
    errno = 0;
    const int fd = CreateContainedFile(extractDir_, path);
    if (fd < 0) {
        createError_ = errno != 0 ? errno : EIO;
        return false;
    }
    outStream = TFileStream32::Adopt(fd);
    return true;
}

void TCustomDClass::PassOverUncreated(uint32_t storedDosDateTime) {
    // A name that cleans to nothing was never to be written anywhere.
    if (createError_ != 0)
        PassOver(outputPath_, TPassOverReason::poWriteFailed, OutputFileDate(storedDosDateTime), createError_);
}

bool TCustomDClass::ForceOutputFolder(const std::string& path) { return ForceContainedFolders(extractDir_, path); }

void TCustomDClass::CloseOutputFile(std::unique_ptr<TStream32>& outStream, const std::string& path,
                                    uint32_t dosDateTime, uint32_t attributes) {
    if (!outStream) return;
    auto* file = dynamic_cast<TFileStream32*>(outStream.get());
    if (file && file->Handle() >= 0) {
        time_t t = 0;
        // Access and modification times both get the member's date, when it converts.
        if (DosDateTimeToUnix(OutputFileDate(dosDateTime), t)) {
            const struct timespec times[2] = {{t, 0}, {t, 0}};
            ::futimens(file->Handle(), times);
        }
        // Only the read-only bit has a meaning here; hidden, system and
        // archive bits, and Unix modes, are never applied.
        struct stat st {};
        // An attribute of exactly 0x20 is left alone; otherwise bit 0x01 drops the write bits, so
        // mode 0644 becomes 0444.
        if (RestoreFileAttr && attributes != 0x20 && (attributes & 0x01) && ::fstat(file->Handle(), &st) == 0)
            ::fchmod(file->Handle(), st.st_mode & 0555);
        if (!file->Close()) ReportError(path, "", currentVolume_, E_CLOSE_ERROR);
    }
    outStream.reset();
}

void TCustomDClass::DiscardOutputFile(std::unique_ptr<TStream32>& outStream, const std::string& path) {
    outStream.reset();
    std::vector<std::string> parts;
    // Only a file this run made below ExtractDir is removed.
    if (RelativeComponents(extractDir_, path, parts)) ::unlink(path.c_str());
}

void TCustomDClass::SkipMemberProgress(const TMemberInfo& info) {
    // Capping at 2 to the 62 keeps the signed size positive; the member is reported as fully done.
    const auto size = static_cast<int64_t>(std::min<uint64_t>(info.uncompressedSize, uint64_t{1} << 62));
    bytesRemaining_ -= size;
    ReportProgress(totalUnpacked_, size, size);
}

bool TCustomDClass::CheckCrc(int kind, uint32_t storedCrc) {
    const uint32_t reg = kind == 16 ? RunningCrc16 : RunningCrc32;
    // Either the register or its complement may match: a stored 0xEDCBA987 passes against a
    // register of 0x12345678. A cancel always fails.
    const bool passed = !GetCancel() && (storedCrc == reg || storedCrc == (reg ^ 0xFFFFFFFFu));
    const std::string& name = WritesToFiles() ? outputPath_ : storedName_;
    // OnEnd takes over reporting; ReportError is used only when OnEnd is unassigned.
    if (OnEnd) OnEnd(*this, name, passed);
    else if (!passed) ReportError(name, "", currentVolume_, E_CRC_ERROR);
    return passed;
}

bool TCustomDClass::VerifyPassword(TStream32& stream) {
    TTimerPause pause(timer_);
    std::array<uint8_t, 24> header{};
    // The 12 bytes read go into the upper half of a 24-byte buffer whose lower half starts zeroed.
    stream.ReadFully(header.data() + 12, 12);
    // The current password is tried first, then each stored one, leaving currentPassword_ set to
    // the last one tried.
    bool passed = CheckPassword(header);
    for (size_t i = 0; !passed && i < Passwords.size(); ++i) {
        currentPassword_ = Passwords[i];
        passed = CheckPassword(header);
    }
    if (passed) return true;
    if (!OnGetPassword) {
        ReportError(outputPath_, "OnGetPassword", currentVolume_, E_EVENT_NOT_ASSIGNED);
        return false;
    }
    bool tryAgain = true;
    // At most PasswordAttempts prompts. With none allowed, or after a cancel, the result stays the
    // failure found above.
    for (int attempt = 0; attempt < PasswordAttempts; ++attempt) {
        if (GetCancel()) break;
        OnGetPassword(*this, outputPath_, currentPassword_, tryAgain);
        if (!tryAgain) {
            ReportError(outputPath_, ErrorText(E_USER_CANCELED), currentVolume_, E_INVALID_PASSWORD);
            passed = false;
            break;
        }
        passed = CheckPassword(header);
        if (passed) {
            // The password that worked is tried first next time.
            Passwords.push_back(currentPassword_);
            // Rotating moves the appended entry to the front; the list grows by one on each
            // success at the prompt.
            std::rotate(Passwords.begin(), Passwords.end() - 1, Passwords.end());
            break;
        }
        // After a wrong password the CRC register is reset, and the password is cleared before the
        // next prompt.
        RunningCrc32 = 0xFFFFFFFFu;
        ReportError(outputPath_, currentPassword_, currentVolume_, E_INVALID_PASSWORD);
        currentPassword_.clear();
    }
    return passed;
}

}  // namespace lorvane::archives
