// Next-volume requests of RAR, CAB and split ZIP sets, and RAR Unicode names.
#include <cstdio>

#include "archives/component/zipcommon.h"
#include "archives/core/errorcodes.h"
#include "archives/core/paths.h"
#include "archives/core/rarnames.h"
#include "platform/text/cp1252.h"

namespace lorvane::archives {
namespace {

// Replaces the extension after the last dot of the last component, or appends one: "set.zip"
// becomes "set.z01", while "/a.b/set" becomes "/a.b/set.z01".
std::string ChangeFileExt(const std::string& name, const std::string& ext) {
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return name + ext;
    return name.substr(0, dot) + ext;
}

}  // namespace

std::string ZipVolumeExtension(int number) {
    char buf[24];
    // The number is written with at least two digits, so 7 gives ".z07" and 123 gives ".z123".
    std::snprintf(buf, sizeof buf, ".z%02d", number);
    return buf;
}

bool TZipCommon::NextVolume(std::string& volumeName, int volumeId) {
    if (volumeId > 999) {
        ReportError("", "", volumeName, E_MAX_VOLUMES);
        return false;
    }
    if (volumeName.empty()) {
        ReportError("", "", volumeName, E_INVALID_FILE_NAME);
        return false;
    }
    // A bare name belongs beside the archive, not in whatever folder the
    // process happens to stand in.
    if (volumeName.find('/') == std::string::npos) {
        std::string folder = ExtractFilePath(ArchiveFile());
        if (folder.empty()) folder = CurrentFolder();
        volumeName = folder + volumeName;
    }
    // The first name and each name the handler returns are matched without regard to case before
    // existence is checked.
    volumeName = MatchFileCaseless(volumeName);
    bool exists = FileExists(volumeName);
    // Without a handler, only a volume that already exists can be used; with one, the handler is
    // asked again until the file exists or the user cancels.
    if (!OnNextVolume) {
        if (!exists) {
            ReportError("", "OnNextVolume", volumeName, E_EVENT_NOT_ASSIGNED);
            return false;
        }
    } else {
        while (!exists) {
            bool cancel = false;
            OnNextVolume(*this, volumeName, volumeId, exists, cancel);
            if (cancel) {
                SetCancel(true);
                return false;
            }
            volumeName = MatchFileCaseless(volumeName);
            exists = FileExists(volumeName);
        }
    }
    // Only volumes that were actually found are counted.
    ++volumeNumber_;
    return true;
}

std::string TZipCommon::NextZipVolumeName(const std::string& name, int& counter, int lastVolume) const {
    // The counter numbers the volume being requested: from 0 with lastVolume 3, calls give ".z01",
    // ".z02", then the archive's own name.
    ++counter;
    if (counter >= lastVolume) return name;
    return ChangeFileExt(name, ZipVolumeExtension(counter));
}

bool TZipCommon::NextZipVolume(std::unique_ptr<TStream32>& archiveStream, int& counter, int lastVolume) {
    currentVolume_ = NextZipVolumeName(ArchiveFile(), counter, lastVolume);
    // Unlike NextVolume, a missing handler ends the run even when the next volume is already on
    // disk.
    if (!OnNextVolume) {
        ReportError(outputPath_, "OnNextVolume", currentVolume_, E_EVENT_NOT_ASSIGNED);
        SetCancelFlag(true);
        return false;
    }
    std::string name = currentVolume_;
    bool exists = FileExists(name);
    while (!exists) {
        bool cancel = false;
        OnNextVolume(*this, name, counter, exists, cancel);
        if (cancel) {
            SetCancel(true);
            return false;
        }
        // Names returned by the handler here are checked as given, with no case matching.
        exists = FileExists(name);
    }
    auto stream = std::make_unique<TFileStream32>(name, fmOpenRead | fmShareDenyWrite);
    if (stream->Handle() < 0) {
        ReportError("", "", name, E_OPEN_ERROR);
        return false;
    }
    archiveStream = std::move(stream);
    // currentVolume_ takes the handler's name only once that file has opened; on failure it keeps
    // the computed name.
    currentVolume_ = name;
    return true;
}

void TZipCommon::DecodeRarUnicodeName(const std::string& nameField, uint16_t fieldSize,
                                      std::u16string& wideName) const {
    wideName = DecodeRarUnicodeNameField(nameField, fieldSize);
}

std::string TZipCommon::DecodeRarUnicodeNameUtf8(const std::string& nameField, uint16_t fieldSize) const {
    return platform::WideToUtf8(DecodeRarUnicodeNameField(nameField, fieldSize));
}

}  // namespace lorvane::archives
