// The events of the archive components. The sender is the component; "var"
// parameters of the handlers are references.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "archives/core/arctypes.h"

namespace lorvane::archives {

class TZipCommon;

using TNotifyEvent = std::function<void(TZipCommon& sender)>;
using TOnError = std::function<void(TZipCommon& sender, const std::string& fileName, const std::string& extendedMsg,
                                    const std::string& volumeId, int eCode)>;
using TOnElapsedTime = std::function<void(TZipCommon& sender, float elapsedTime)>;
using TOnExcludeFile = std::function<void(TZipCommon& sender, const std::string& fileName)>;
using TOnBegin = std::function<void(TZipCommon& sender, const std::string& fileName, int count, bool& extract)>;
using TOnEnd = std::function<void(TZipCommon& sender, const std::string& fileName, bool crcPass)>;
using TUnBase_OnFileExists = std::function<void(TZipCommon& sender, const std::string& fileName,
                                                std::string& newFileName, TOverwriteMode& overwriteMode)>;
using TOnNextVolume =
    std::function<void(TZipCommon& sender, std::string& volumeName, int volumeId, bool fileExists, bool& cancel)>;
using TOnProgress = std::function<void(TZipCommon& sender, uint8_t byFile, uint8_t byArchive)>;
using TOnRenameFile = std::function<void(TZipCommon& sender, const std::string& fileName, std::string& newFileName)>;
using TOnGetPassword =
    std::function<void(TZipCommon& sender, const std::string& fileName, std::string& password, bool& tryAgain)>;
using TOnCorruptZipHeader = std::function<void(TZipCommon& sender, THeaderTypeState headFlag, bool& cancel)>;
using TOnGetZipFirstDisk = std::function<void(TZipCommon& sender, bool& cancel)>;
using TOnGetZipLastDisk = std::function<void(TZipCommon& sender, bool& cancel)>;
using TOnGetZipNextDisk = std::function<void(TZipCommon& sender, const std::string& volumeName, bool& cancel)>;

// Why a member was left out, or written only in part, by a bound of the run
// rather than by a fault of its own data; the application counts these so a
// partial result is never taken for a whole one.
enum class TPassOverReason {
    poNoRoom,         // the free-space reserve or the archive's share of the room
    poTooLarge,       // the size bound of one member or of the archive
    poFileSizeLimit,  // the process's file size limit (ulimit -f)
    poDamaged,        // data that overlaps other data or lies outside the archive
    poDataCut,        // the file ends inside its data: never searched in part
    poWriteFailed,    // its file could not be made or written, PassOverError() tells why
    // Extracted and searched, but only as far as it could be read: its
    // decoder failed or its CRC does not match what was written.
    poDamagedData,
    // Read from local headers, its sizes stored after its data: the walk
    // ended at it, so the members after it were not searched either.
    poNoSizes,          // its end not proven by a data descriptor
    poTooLargeWalkEnd,  // no end found within the size bounds
    // Read from local headers, the walk ended between members: the rest of
    // the archive was not searched.
    poWalkNoHeader,  // bytes that are not a header where the next member should begin
    poWalkCut,       // the file ends inside a member or its header
    // The extraction stopped at a member whose data is damaged: the members
    // after it were not extracted.
    poRestDamaged,
};
// Whether the archive's members after this point were lost with it: they
// were not searched, whichever of them the masks select.
constexpr bool EndsWalk(TPassOverReason reason) {
    return reason == TPassOverReason::poNoSizes || reason == TPassOverReason::poTooLargeWalkEnd ||
           reason == TPassOverReason::poWalkNoHeader || reason == TPassOverReason::poWalkCut ||
           reason == TPassOverReason::poRestDamaged;
}
using TOnPassOver = std::function<void(TZipCommon& sender, const std::string& fileName, TPassOverReason reason)>;

}  // namespace lorvane::archives
