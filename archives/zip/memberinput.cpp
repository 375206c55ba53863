#include "archives/zip/memberinput.h"

#include <algorithm>

namespace lorvane::archives {

int TMemberInput::Read(void* buffer, int count) {
    if (count <= 0 || left_ == 0 || !archive_) return 0;
    const int want = static_cast<int>(std::min<uint64_t>(static_cast<uint64_t>(count), left_));
    auto* out = static_cast<uint8_t*>(buffer);
    int done = 0;
    while (done < want) {
        const int got = archive_ ? archive_->Read(out + done, want - done) : 0;
        if (got > 0) {
            done += got;
            continue;
        }
        // The volume ended inside the member: the rest is at the start of
        // the next one, when there is one.
        if (!nextVolume_ || !nextVolume_(archive_) || !archive_) break;
        archive_->Seek(0, soFromBeginning);
    }
    left_ -= static_cast<uint64_t>(done);
    return done;
}

int64_t TMemberInput::Seek(int64_t offset, int origin) {
    if (!archive_) return -1;
    if (origin == soFromCurrent && offset == 0) return archive_->Seek(0, soFromCurrent);
    const int64_t before = archive_->Seek(0, soFromCurrent);
    const int64_t after = archive_->Seek(offset, origin);
    if (before >= 0 && after >= 0) {
        // Moving back gives bytes back to the member, moving on uses them.
        const int64_t moved = after - before;
        if (moved < 0) left_ += static_cast<uint64_t>(-moved);
        else left_ -= std::min(left_, static_cast<uint64_t>(moved));
    }
    return after;
}

}  // namespace lorvane::archives
