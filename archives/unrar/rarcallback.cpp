// The RAR component's answers to the layer's callback messages.
#include <algorithm>
#include <cstring>

#include "archives/core/errorcodes.h"
#include "archives/core/membernames.h"
#include "archives/core/paths.h"
#include "archives/layers/volumelookup.h"
#include "archives/unrar/unrar.h"

namespace lorvane::archives {

int TUnRar::Callback(unsigned msg, intptr_t user, intptr_t p1, intptr_t p2) {
    auto* self = reinterpret_cast<TUnRar*>(user);
    if (!self) return -1;
    // Nothing may be thrown through the layer: an error is kept and raised
    // again once the layer has returned.
    try {
        switch (msg) {
            case LORVANE_RAR_MSG_CHANGE_VOLUME: return self->ChangeVolume(reinterpret_cast<char*>(p1));
            case LORVANE_RAR_MSG_PROCESS_DATA:
                return p2 < 0 ? -1 : self->ProcessData(reinterpret_cast<uint8_t*>(p1), static_cast<size_t>(p2));
            case LORVANE_RAR_MSG_NEED_PASSWORD:
                return p2 <= 0 ? 0 : self->NeedPassword(reinterpret_cast<char*>(p1), static_cast<size_t>(p2));
            default: return 0;
        }
    } catch (...) {
        if (!self->pending_) self->pending_ = std::current_exception();
        return -1;
    }
}

int TUnRar::ChangeVolume(char* name) {
    if (!name) return -1;
    std::string folder = ExtractFilePath(ArchiveFile());
    if (folder.empty()) folder = CurrentFolder();
    std::string volume = ResolveVolumeName(folder, std::string(name, strnlen(name, LORVANE_RAR_VOLUME_NAME_SIZE)));
    if (!NextVolume(volume, volumeNumber_) || volume.size() >= LORVANE_RAR_VOLUME_NAME_SIZE) {
        DoProgress(100, 100);
        return -1;
    }
    std::memcpy(name, volume.c_str(), volume.size() + 1);
    currentVolume_ = volume;
    ScanHeaders(volume, false);
    return 0;
}

int TUnRar::ProcessData(uint8_t* data, size_t size) {
    if (GetCancel()) return -1;
    const int n = static_cast<int>(std::min<size_t>(size, INT32_MAX));
    if (bytesRemaining_ <= 0) {
        DoProgress(0, 0);
        rarTotal_ = bytesToProcess_;
        bytesRemaining_ = rarTotal_;
    }
    if (processMode_ == 0) return 0;
    // Damaged data can unpack to more than the header declares: the member
    // never grows past its size, and the excess fails its check.
    const int within = static_cast<int>(std::min<int64_t>(n, memberRoom_));
    memberRoom_ -= within;
    if (within < n) overrun_ = true;
    if (processMode_ == 2) {
        // After a short write (reported once) the rest of the member is let
        // go; its CRC test then fails.
        try {
            if (!writeFailed_ && within > 0 && WriteBlock(output_.get(), data, within, true, 32, false) < within)
                writeFailed_ = true;
        } catch (const E_RAISE&) {
            // A member cut short: the layer stops its data here and goes on
            // with the members after it.
            if (!MemberCut()) throw;
            return -1;
        }
    } else {
        UpdateCrc(32, data, within);
    }
    if (GetCancel()) return 0;
    if (bytesToProcess_ > 0) {
        memberBytesLeft_ -= within;
        bytesToProcess_ -= within;
        bytesRemaining_ -= within;
        ReportProgress(rarTotal_, memberSize_, memberSize_ - memberBytesLeft_);
    }
    return 0;
}

int TUnRar::NeedPassword(char* buffer, size_t size) {
    try {
        if (!OnGetPassword) {
            ReportError(outputPath_, "", "0", E_INVALID_PASSWORD);
            return 0;
        }
        bool tryAgain = true;
        if (Password.empty()) {
            storedName_ = OemToAnsiName(headerName_, false);
            BuildOutputFileName(storedName_);
            OnGetPassword(*this, outputPath_, Password, tryAgain);
        }
        if (tryAgain) {
            const size_t n = std::min(Password.size(), size - 1);
            std::memcpy(buffer, Password.data(), n);
            buffer[n] = '\0';
        }
    } catch (...) {
    }
    return 0;
}

}  // namespace lorvane::archives
