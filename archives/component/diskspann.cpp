/*
 * Asks the application for each disk of a spanned ZIP set in a fixed order, then reopens the
 * archive file once the handler has swapped the disk. Init binds the component and zeroes the
 * request counter. Each NextDisk call picks its event from that counter: 0 for the last disk, 1
 * for the first, and the next-disk event after that. The counter only advances once the new stream
 * opens, so a failed open asks for the same disk again on the next call.
 */
#include "archives/component/diskspann.h"

#include "archives/component/zipcommon.h"
#include "archives/core/errorcodes.h"

namespace lorvane::archives {

void TDiskSpannObj::Init(TZipCommon& component) {
    component_ = &component;
    requests_ = 0;
}

bool TDiskSpannObj::NextDisk(std::unique_ptr<TStream32>& archiveStream) {
    // The previous disk's stream is closed before anything else, so it is closed on every return,
    // failures included.
    archiveStream.reset();
    if (!component_) return false;
    TZipCommon& c = *component_;
    const char* eventName = requests_ == 0   ? "OnGetZipLastDisk"
                            : requests_ == 1 ? "OnGetZipFirstDisk"
                                             : "OnGetZipNextDisk";
    bool assigned = requests_ == 0   ? static_cast<bool>(c.OnGetZipLastDisk)
                    : requests_ == 1 ? static_cast<bool>(c.OnGetZipFirstDisk)
                                     : static_cast<bool>(c.OnGetZipNextDisk);
    // A missing handler is reported under the event's own name and sets the cancel flag, so the
    // walk stops here.
    if (!assigned) {
        c.ReportError("", eventName, c.CurrentVolume(), E_EVENT_NOT_ASSIGNED);
        c.SetCancelFlag(true);
        return false;
    }
    bool cancel = false;
    if (requests_ == 0) c.OnGetZipLastDisk(c, cancel);
    else if (requests_ == 1) c.OnGetZipFirstDisk(c, cancel);
    else c.OnGetZipNextDisk(c, c.CurrentVolume(), cancel);
    if (cancel) {
        c.SetCancel(true);
        return false;
    }
    // Every disk of a set carries the archive's own name.
    auto stream = std::make_unique<TFileStream32>(c.ArchiveFile(), fmOpenRead | fmShareDenyWrite);
    if (stream->Handle() < 0) {
        c.ReportError("", "", c.ArchiveFile(), E_OPEN_ERROR);
        return false;
    }
    archiveStream = std::move(stream);
    ++requests_;
    return true;
}

}  // namespace lorvane::archives
