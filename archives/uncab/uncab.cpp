// The CAB component's extraction run and its notification handlers.
#include "archives/uncab/uncab.h"

#include <utility>
#include <vector>

#include "archives/core/errorcodes.h"
#include "archives/core/membernames.h"
#include "archives/core/paths.h"
#include "archives/layers/cablibrary.h"
#include "archives/layers/volumelookup.h"
#include "archives/uncab/cabcallbacks.h"
#include "archives/uncab/cabfilehandler.h"

namespace lorvane::archives {

TUnCab::~TUnCab() {
    if (fdiContext_) CabLibrary().destroy(fdiContext_);
}

void TUnCab::RaisePending() {
    if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
}

std::string TUnCab::MemberName(const char* raw, uint16_t attributes) const {
    return SlashToBackslash(MemberNameToUtf8(raw ? raw : "", (attributes & 0x80) != 0, TranslateOemChar, false));
}

void TUnCab::CreateContext() {
    if (fdiContext_) return;
    fdiContext_ = CabLibrary().create(CabAlloc, CabFree, CabOpen, CabRead, &TUnCab::WriteCallback, CabClose, CabSeek,
                                      static_cast<int>(CpuType) - 1, &fdiError_, this);
    CheckFdiResult(fdiContext_ != nullptr);
}

bool TUnCab::IsCabinet(const std::string& fileName) {
    CreateContext();
    int error = 0;
    const intptr_t handle = CabFileHandler().OpenFile(fileName, LORVANE_CAB_O_BINARY, 0, error);
    if (error != 0) RaiseError(fileName, "", "0", E_OPEN_ERROR);
    lorvane_cab_info info{};
    const int result = CabLibrary().isCabinet(fdiContext_, handle, &info);
    CabFileHandler().CloseFile(handle, error);
    if (error != 0) RaiseError(fileName, "", "0", E_CLOSE_ERROR);
    return result != 0;
}

void TUnCab::CountPass(const std::string& fileName) {
    captureInfo_ = false;
    countPassLastNext_.clear();
    membersOffered_ = 0;
    lastSelectedMember_ = 0;
    const std::string name = ExtractFileName(fileName);
    const std::string folder = ExtractFilePath(fileName);
    const bool ok =
        CabLibrary().copy(fdiContext_, name.c_str(), folder.c_str(), 0, &TUnCab::CabCountNotify, nullptr, this) != 0;
    bytesRemaining_ = totalUnpacked_;
    RaisePending();
    CheckFdiResult(ok);
}

bool TUnCab::KeepUnpacking() {
    // Nothing may be thrown through the layer.
    try {
        if (Pump) Pump();
    } catch (...) {
    }
    return !GetCancel();
}

void TUnCab::CheckFdiResult(bool success) {
    // A cancelled pass was reported when the cancel was set.
    if (success || !fdiError_.error || GetCancel()) return;
    switch (fdiError_.oper) {
        case LORVANE_CAB_ERROR_USER_ABORT: return;
        case LORVANE_CAB_ERROR_CORRUPT_CABINET: ReportError(ArchiveFile(), storedName_, "", E_CORRUPT_INPUT); return;
        default: throw ECabinetError(fdiError_.oper, fdiError_.type);
    }
}

void TUnCab::FinishOpenOutput() {
    if (!cabOutputStream_) return;
    bool abort = false;
    DoCloseFileInfo(storedName_, 0, abort, memberAttributes_, memberTime_, memberDate_);
}

bool TUnCab::EndedOnDamagedData(bool success) const {
    // The layer gives its corrupt-data error, with the member's file still
    // open, when a block of the member fails its checksum or cannot be
    // decoded, or when the cabinet it runs on into cannot be read. A Stop
    // fails the cabinet's reads and so ends the pass the same way: no damage.
    return !success && fdiError_.error && fdiError_.oper == LORVANE_CAB_ERROR_CORRUPT_CABINET && cabOutputStream_ &&
           !GetCancel();
}

void TUnCab::PassOverDamaged(bool memberCut) {
    if (!memberCut)
        PassOver(outputPath_, TPassOverReason::poDamagedData,
                 OutputFileDate((static_cast<uint32_t>(memberDate_) << 16) | memberTime_));
    if (lastSelectedMember_ > membersOffered_ && !restDamagedTold_) {
        restDamagedTold_ = true;
        PassOver(ArchiveFile(), TPassOverReason::poRestDamaged);
    }
}

void TUnCab::ExtractArchive(std::unique_ptr<TStream32>&) {
    if (!CabLibraryLoaded()) RaiseError(ArchiveFile(), "", "0", E_NO_CAB_LIBRARY);
    RunningCrc32 = 0xFFFFFFFFu;
    pending_ = nullptr;
    restDamagedTold_ = false;
    std::string cab = ArchiveFile();
    if (!FileExists(cab) || !IsCabinet(cab)) return;
    CountPass(cab);
    // The cabinets of this run, as files: a set whose headers lead back to
    // one of them, under whatever name, ends there.
    std::vector<std::string> visited{cab};
    try {
        for (;;) {
            captureInfo_ = true;
            nextCabinet_.clear();
            membersOffered_ = 0;
            const std::string name = ExtractFileName(cab);
            const std::string folder = ExtractFilePath(cab);
            const bool ok = CabLibrary().copy(fdiContext_, name.c_str(), folder.c_str(), 0, &TUnCab::CabExtractNotify,
                                              nullptr, this) != 0;
            // Asked while the member's file is still open, as the pass left it.
            const bool damaged = EndedOnDamagedData(ok);
            const bool memberCut = MemberCut();
            FinishOpenOutput();
            if (damaged) PassOverDamaged(memberCut);
            RaisePending();
            CheckFdiResult(ok);
            if (GetCancel() || nextCabinet_.empty() || nextCabinet_ == ExtractFileName(cab)) break;
            std::string next = ResolveVolumeName(ExtractFilePath(cab), nextCabinet_);
            bool seen = false;
            for (const std::string& v : visited) seen = seen || SameFile(v, next);
            if (seen || !NextVolume(next, volumeNumber_)) break;
            cab = next;
            currentVolume_ = cab;
            visited.push_back(cab);
            totalPacked_ = 0;
            totalUnpacked_ = 0;
            CountPass(cab);
        }
    } catch (...) {
        cabOutputStream_.reset();
        throw;
    }
}

void TUnCab::DoCabinetInfo(const std::string& nextCabinet, const std::string&, const std::string&, uint16_t, uint16_t,
                           bool& abort) {
    if (captureInfo_) {
        nextCabinet_ = nextCabinet;
        captureInfo_ = false;
    }
    abort = false;
}

void TUnCab::DoCopyFile(const std::string& name, int32_t size, intptr_t& handle, uint16_t attributes, uint16_t time,
                        uint16_t date) {
    handle = 0;
    copyAction_ = 1;
    if (!IsMemberSelected(name, FileSpec, RecurseDirs, &ExcludeSpec) || GetCancel()) return;
    BuildOutputFileName(name);
    storedName_ = name;
    if (!MemberWithinBudget(static_cast<uint32_t>(size), (static_cast<uint32_t>(date) << 16) | time)) return;
    if (!BeginMember((attributes & 0x10) != 0)) return;
    BuildOutputFileName(storedName_);
    // A name that cleans to nothing is written nowhere and stops nothing.
    if (outputPath_.empty()) {
        if (filesExtracted_ > 0) --filesExtracted_;
        return;
    }
    if (!CreateOutputFile(cabOutputStream_, outputPath_) || !cabOutputStream_) {
        if (filesExtracted_ > 0) --filesExtracted_;
        PassOverUncreated((static_cast<uint32_t>(date) << 16) | time);
        SetCancel(true);
        return;
    }
    copyAction_ = 2;
    memberDate_ = date;
    memberTime_ = time;
    memberAttributes_ = attributes;
    // The write callback finds the stream through the component, so the
    // handle only has to be one the layer takes for a file (not 0 or -1).
    auto* file = dynamic_cast<THandleStream32*>(cabOutputStream_.get());
    handle = file && file->Handle() > 0 ? file->Handle() : 1;
}

void TUnCab::DoCloseFileInfo(const std::string& name, intptr_t, bool& abort, uint16_t attributes, uint16_t time,
                             uint16_t date) {
    abort = false;
    const bool crcPass = copyAction_ == 2;
    const std::string& reported = WritesToFiles() ? outputPath_ : name;
    if (OnEnd) OnEnd(*this, reported, crcPass);
    else if (!crcPass) ReportError(name, "", "0", E_CRC_ERROR);
    CloseOutputFile(cabOutputStream_, outputPath_, (static_cast<uint32_t>(date) << 16) | time, attributes);
    copyAction_ = 1;
}

void TUnCab::DoNextCabinet(std::string& name, std::string& path, bool& abort) {
    std::string folder = ExtractFilePath(ArchiveFile());
    if (folder.empty()) folder = CurrentFolder();
    std::string volume = ResolveVolumeName(folder, name);
    currentVolume_ = volume;
    if (!NextVolume(volume, volumeNumber_)) {
        abort = true;
        return;
    }
    currentVolume_ = volume;
    name = ExtractFileName(volume);
    path = ExtractFilePath(volume);
    abort = false;
}

}  // namespace lorvane::archives
