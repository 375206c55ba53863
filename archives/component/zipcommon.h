// The settings, events and shared services of the archive components: error
// reports and cancel, progress with message pumping, the read and write
// steps every decoder moves member data through, the output path of a
// member, volume requests and RAR names.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archives/component/arctimer.h"
#include "archives/component/events.h"
#include "archives/component/notifier.h"
#include "archives/core/diskmanager.h"
#include "archives/core/errorcodes.h"
#include "archives/core/extractbudget.h"
#include "archives/core/streams.h"
#include "archives/detect/registerarchive.h"
#include "platform/messagepump.h"

namespace lorvane::archives {

// The member being extracted, filled by the extractor.
struct TMemberInfo {
    uint16_t flag = 0;  // bit 0 encrypted, bit 3 sizes after the data
    uint32_t method = 0;
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t archiveTotal = 0;
};

class TZipCommon : public TRegisterArchive {
public:
    TZipCommon();
    ~TZipCommon() override;

    // Settings (defaults as the components start).
    TCpuType CpuType = TCpuType::cptAuto;
    bool RecurseDirs = true;
    bool TranslateOemChar = true;
    std::vector<std::string> ExcludeSpec;
    bool ConfirmOverwrites = false;
    std::vector<std::string> FileSpec;
    TOverwriteMode OverwriteMode = TOverwriteMode::omOverwrite;
    bool RestoreFileAttr = true;
    bool UseStoredDirs = true;
    bool CreateStoredDirs = false;
    TDateAttribute DateAttribute = TDateAttribute::daFileDate;
    int PasswordAttempts = 3;
    std::vector<std::string> Passwords;
    std::string Password;  // handed to the RAR layer
    // What one run may write. A member that declares more than is left is
    // not extracted; one whose data runs past it is cut there.
    TExtractBudget Budget;

    // Always ends with '/'. Empty takes the archive's folder.
    const std::string& ExtractDir() const { return extractDir_; }
    void SetExtractDir(const std::string& value);
    int ZipCmntBufSize() const { return zipCmntBufSize_; }
    // Clamped into 2000..32767.
    void SetZipCmntBufSize(int value);

    // Events.
    TOnError OnError;
    TOnElapsedTime OnElapsedTime;
    TOnExcludeFile OnExcludeFile;
    TNotifyEvent OnActivate;
    TNotifyEvent OnDeactivate;
    TOnBegin OnBegin;
    TOnEnd OnEnd;
    TUnBase_OnFileExists OnFileExists;
    TOnNextVolume OnNextVolume;
    TOnProgress OnProgress;
    TOnRenameFile OnRenameFile;
    TOnGetPassword OnGetPassword;
    TOnCorruptZipHeader OnCorruptZipHeader;
    TOnGetZipFirstDisk OnGetZipFirstDisk;
    TOnGetZipLastDisk OnGetZipLastDisk;
    TOnGetZipNextDisk OnGetZipNextDisk;
    TOnPassOver OnPassOver;

    // Called at every progress report so the window stays responsive.
    platform::MessagePump Pump;
    // Shows the component's own message boxes; not owned, may be null.
    TArchiveNotifier* Notifier = nullptr;

    // Run state, readable by the application and its handlers.
    const std::string& OutputPath() const { return outputPath_; }
    const std::string& StoredName() const { return storedName_; }
    const std::string& CurrentVolume() const { return currentVolume_; }
    int FilesExtracted() const { return filesExtracted_; }
    const std::string& CurrentPassword() const { return currentPassword_; }
    int VolumeNumber() const { return volumeNumber_; }
    bool WritesToFiles() const { return true; }

    // The running checksums of the member at hand, updated by the read and
    // write steps: extractors start RunningCrc32 at 0xFFFFFFFF before a
    // member and complement it after it; CheckCrc tests them.
    uint32_t RunningCrc32 = 0;
    uint32_t RunningCrc16 = 0;

    // Errors and cancel. A report calls OnError (with 25443 while the cancel
    // flag is set) and does nothing else; RaiseError then throws E_RAISE with
    // the code's text unless the run is cancelled.
    virtual void ReportError(const std::string& fileName, const std::string& extendedMsg, const std::string& volumeId,
                             int eCode);
    virtual void RaiseError(const std::string& fileName, const std::string& extendedMsg, const std::string& volumeId,
                            int eCode);
    virtual bool GetCancel() const;
    // True also reports 25443.
    virtual void SetCancel(bool value);

    // Progress: percentages of the member and of the archive, then the
    // message pump and OnProgress.
    void ReportProgress(int64_t total, int64_t memberSize, int64_t memberDone);
    void DoProgress(uint8_t byFile, uint8_t byArchive);

    // Member output services.
    virtual void BuildOutputFileName(const std::string& storedName);
    uint32_t OutputFileDate(uint32_t storedDosDateTime) const;
    virtual int ReadBlock(TStream32& stream, uint8_t* buffer, int count, uint8_t crcKind, bool decrypt);
    virtual void DecryptBuffer(bool decrypt, uint8_t* buffer, int count);
    virtual int WriteBlock(TStream32* outStream, uint8_t* buffer, int count, bool updateCrc, uint8_t crcKind,
                           bool decrypt);
    // Writes within Budget. A member cut short there, or whose write fails,
    // has its file removed and is told to OnPassOver once: a full disk then
    // raises 25160 (E_RAISE); the end of the budget and the file size limit
    // report 25160, any other failed write 25136, and raise EBudgetCut.
    int WriteOutput(TStream32* outStream, const uint8_t* buffer, int count, bool updateCrc, uint8_t crcKind);
    // Copies a stored member; the bytes not copied.
    int64_t CopyStoredData(TStream32& archiveStream, TStream32* outStream, const TMemberInfo& info, uint8_t crcKind);
    void UpdateCrc(uint8_t kind, const uint8_t* buffer, int count);
    // Shows a text through the notifier.
    void ShowMessage(const std::string& text);
    // Tells OnPassOver, when assigned, that a member was left out or cut;
    // `dosDateTime` is the date it would have had on disk, 0 when unknown;
    // `error` the system's error (errno) of a failed write.
    void PassOver(const std::string& fileName, TPassOverReason reason, uint32_t dosDateTime = 0, int error = 0);
    // Inside OnPassOver: that date (MS-DOS layout), 0 when unknown. The
    // application judges by it whether the member would have been searched.
    uint32_t PassOverDate() const { return passOverDate_; }
    // Inside OnPassOver for poWriteFailed: the system's error.
    int PassOverError() const { return passOverError_; }
    // The member at hand was cut short by the write step: its file is gone
    // and OnPassOver told. Its extractor lets the rest of its data go and
    // goes on with the next member.
    bool MemberCut() const { return memberCut_; }

    // Volumes. NextVolume serves RAR and CAB sets: a name without a folder is
    // looked up in the archive's folder, and a file whose name differs only
    // in letter case counts (the name becomes the file's). NextZipVolume
    // serves split ZIP sets.
    bool NextVolume(std::string& volumeName, int volumeId);
    bool NextZipVolume(std::unique_ptr<TStream32>& archiveStream, int& counter, int lastVolume);
    std::string NextZipVolumeName(const std::string& name, int& counter, int lastVolume) const;

    // The wide name of a RAR header's whole name field, and the same as UTF-8.
    void DecodeRarUnicodeName(const std::string& nameField, uint16_t fieldSize, std::u16string& wideName) const;
    std::string DecodeRarUnicodeNameUtf8(const std::string& nameField, uint16_t fieldSize) const;

protected:
    friend class TDiskSpannObj;

    // Sets the cancel flag without the report SetCancel makes.
    void SetCancelFlag(bool value) { *cancelPtr_ = value; }
    // How many of `wanted` bytes the budget lets the member at hand write.
    uint64_t WritableBytes(uint64_t wanted);
    // What the size bounds of a member and of the archive leave.
    uint64_t SizeLeft() const;
    // What the room above the reserve and the archive's share leave; the
    // disk is asked again when `wanted` exceeds its last answer.
    uint64_t RoomLeft(uint64_t wanted);

    std::string extractDir_;
    int zipCmntBufSize_ = 0;

    std::string outputPath_;
    std::string storedName_;
    std::string currentVolume_;
    int filesExtracted_ = 0;
    std::string currentPassword_;
    bool memberEncrypted_ = false;
    bool passwordFailed_ = false;
    TMemberInfo memberInfo_;
    TMemberInfo* currentMember_ = &memberInfo_;
    int64_t totalPacked_ = 0;
    int64_t totalUnpacked_ = 0;
    int64_t bytesRemaining_ = 0;
    int64_t memberBytesLeft_ = 0;
    uint8_t byFile_ = 0;
    uint8_t byArchive_ = 0;
    uint32_t newestMemberDate_ = 0;
    int volumeNumber_ = -1;
    size_t arjKeyPos_ = 0;
    // Budget accounting: bytes written by the run and by the member at hand,
    // and the room above the reserve when last asked.
    uint64_t archiveWritten_ = 0;
    uint64_t memberWritten_ = 0;
    bool memberCut_ = false;
    std::optional<uint64_t> freeRoom_;
    uint64_t writtenSinceFreeAsked_ = 0;
    uint32_t passOverDate_ = 0;
    int passOverError_ = 0;

    bool cancel_ = false;
    bool* cancelPtr_ = &cancel_;

    TArcTimer timer_;
    TDiskManager diskManager_;
    // Drive events of the open step; nothing fills them, so the drive check
    // reports instead of asking.
    TDiskCommon::DriveEvent notReady_;
    TDiskCommon::DriveEvent writeProtect_;
};

// The end of the budget, or a failed write, met inside a member's data: the
// member ends with no box, unlike a full disk.
class EBudgetCut : public E_RAISE {
public:
    EBudgetCut() : E_RAISE(E_DISK_FULL) {}
};

// ".z" and the number with at least two digits.
std::string ZipVolumeExtension(int number);

}  // namespace lorvane::archives
