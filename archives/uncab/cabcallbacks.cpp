// The cabinet layer's callbacks. None of them lets an exception through:
// the layer is C, and an error is kept and raised again once it returns.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "archives/cablib/lorvane_cabinet.h"
#include "archives/core/paths.h"
#include "archives/uncab/cabcallbacks.h"
#include "archives/uncab/cabfilehandler.h"
#include "archives/uncab/uncab.h"

namespace lorvane::archives {
namespace {

// Copies `text` into a notification buffer of `size` bytes, cut to fit.
void WriteBack(char* buffer, size_t size, const std::string& text) {
    // A null or empty buffer gets nothing. Otherwise the text is cut so the terminator still fits:
    // size 4 and "abcdef" leave "abc".
    if (!buffer || size == 0) return;
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

// A null string from the layer becomes empty, so the handlers never build a string from null.
std::string Text(const char* s) { return s ? std::string(s) : std::string(); }

}  // namespace

void* CabAlloc(uint32_t size) { return std::malloc(size); }
void CabFree(void* block) { std::free(block); }

// Opens through the process-wide handler. Its `error` adds nothing, because a failed open already
// returns -1. Any exception is turned into -1 here, so it never crosses into the C layer.
intptr_t CabOpen(const char* name, int flags, int mode) {
    try {
        int error = 0;
        return CabFileHandler().OpenFile(Text(name), flags, mode, error);
    } catch (...) {
        return -1;
    }
}

uint32_t CabRead(void* caller, intptr_t handle, void* buffer, uint32_t count) {
    // When the caller is a component that has been stopped, the read fails with all bits set. That
    // failure ends the pass over the cabinet. A null caller always reads.
    if (auto* self = static_cast<TUnCab*>(caller); self && !self->KeepUnpacking()) return static_cast<uint32_t>(-1);
    int error = 0;
    return CabFileHandler().ReadFile(handle, buffer, count, error);
}

int CabClose(intptr_t handle) {
    int error = 0;
    return CabFileHandler().CloseFile(handle, error);
}

int32_t CabSeek(intptr_t handle, int32_t distance, int seekType) {
    int error = 0;
    return CabFileHandler().SeekFile(handle, distance, seekType, error);
}

// The handle is ignored. Data always goes to the component's own output stream, and with no stream
// or once cancelled the write fails.
uint32_t TUnCab::WriteCallback(void* caller, intptr_t, const void* buffer, uint32_t count) {
    auto* self = static_cast<TUnCab*>(caller);
    if (!self || !self->cabOutputStream_ || self->GetCancel()) return static_cast<uint32_t>(-1);
    // The rest of a member cut short is taken and let go: a write refused
    // would end the whole cabinet, and the members after it may still fit.
    if (self->MemberCut()) return count;
    try {
        // The count is capped to fit an int, and a negative result is reported as 0 bytes written.
        const int n = self->WriteBlock(self->cabOutputStream_.get(), static_cast<uint8_t*>(const_cast<void*>(buffer)),
                                       static_cast<int>(std::min<uint32_t>(count, INT32_MAX)), true, 32, false);
        return static_cast<uint32_t>(std::max(n, 0));
    } catch (...) {
        // A throw that cut the member short is treated like the cut at the top of the method: the
        // bytes are taken as written.
        if (self->MemberCut()) return count;
        // Only the first exception is kept. The run rethrows it once the layer's copy call has
        // returned.
        if (!self->pending_) self->pending_ = std::current_exception();
        return static_cast<uint32_t>(-1);
    }
}

// Handles the counting pass. It numbers every member offered, and for each selected one it records
// that number, adds its size to the packed and unpacked totals, and keeps the newest date.
intptr_t TUnCab::CabCountNotify(int type, lorvane_cab_notification* n) {
    auto* self = n ? static_cast<TUnCab*>(n->pv) : nullptr;
    if (!self) return -1;
    try {
        if (type == LORVANE_CAB_COPY_FILE) {
            ++self->membersOffered_;
            const std::string name = self->MemberName(n->psz1, n->attribs);
            if (self->IsMemberSelected(name, self->FileSpec, self->RecurseDirs, &self->ExcludeSpec) &&
                !self->GetCancel()) {
                self->lastSelectedMember_ = self->membersOffered_;
                // A negative size adds nothing to the totals.
                const int64_t size = n->cb > 0 ? n->cb : 0;
                self->totalPacked_ += size;
                self->totalUnpacked_ += size;
                // The date goes in the high 16 bits and the time in the low 16: date 0x5A21 with
                // time 0x6000 gives 0x5A216000.
                const auto date = static_cast<int32_t>((static_cast<uint32_t>(n->date) << 16) | n->time);
                if (date > static_cast<int32_t>(self->newestMemberDate_))
                    self->newestMemberDate_ = static_cast<uint32_t>(date);
            }
        } else if (type == LORVANE_CAB_NEXT_CABINET) {
            // The counting pass unpacks nothing; a cabinet asked for twice in
            // a row would be asked for without end.
            const std::string asked = Text(n->psz3) + Text(n->psz1);
            if (asked == self->countPassLastNext_) return -1;
            self->countPassLastNext_ = asked;
        }
        // -1 ends the pass when cancelled.
        return self->GetCancel() ? -1 : 0;
    } catch (...) {
        if (!self->pending_) self->pending_ = std::current_exception();
        return -1;
    }
}

intptr_t TUnCab::CabExtractNotify(int type, lorvane_cab_notification* n) {
    auto* self = n ? static_cast<TUnCab*>(n->pv) : nullptr;
    if (!self) return -1;
    try {
        bool abort = false;
        switch (type) {
            case LORVANE_CAB_COPY_FILE: {
                ++self->membersOffered_;
                intptr_t handle = 0;
                self->DoCopyFile(self->MemberName(n->psz1, n->attribs), n->cb, handle, n->attribs, n->time, n->date);
                // The handle is returned only when `DoCopyFile` opened an output (action 2).
                // Otherwise 0 leaves the layer without a file for the member.
                return self->copyAction_ == 2 ? handle : 0;
            }
            case LORVANE_CAB_CLOSE_FILE_INFO:
                self->DoCloseFileInfo(self->MemberName(n->psz1, n->attribs), n->hf, abort, n->attribs, n->time,
                                      n->date);
                // Returns here, so the cancel check below never runs for a member's close.
                return abort ? 0 : 1;
            case LORVANE_CAB_CABINET_INFO:
                self->DoCabinetInfo(Text(n->psz1), Text(n->psz2), Text(n->psz3), n->set_id, n->cabinet_index, abort);
                break;
            case LORVANE_CAB_NEXT_CABINET: {
                std::string name = Text(n->psz1);
                std::string path = Text(n->psz3);
                self->DoNextCabinet(name, path, abort);
                if (!abort) {
                    // A resolved name too long for the layer's fixed buffers aborts, because
                    // cutting it to fit would name a different file.
                    if (name.size() >= LORVANE_CAB_NAME_SIZE || path.size() >= LORVANE_CAB_PATH_SIZE) {
                        abort = true;
                    } else {
                        // Written back into the notification's own buffers, so the layer opens the
                        // volume that was resolved.
                        WriteBack(n->psz1, LORVANE_CAB_NAME_SIZE, name);
                        WriteBack(n->psz3, LORVANE_CAB_PATH_SIZE, path);
                    }
                }
                break;
            }
            default: break;
        }
        // Before the pass ends, any member output still open is closed, with the member's date and
        // attributes.
        if (abort || self->GetCancel()) {
            self->FinishOpenOutput();
            return -1;
        }
        return 0;
    } catch (...) {
        if (!self->pending_) self->pending_ = std::current_exception();
        return -1;
    }
}

}  // namespace lorvane::archives
