// The disk requests of a ZIP archive spanned over removable disks: the last
// disk first (it holds the central directory), then the first, then each
// next one, each through its event. Without the event the run ends.
#pragma once

#include <memory>

#include "archives/core/diskmanager.h"
#include "archives/core/streams.h"

namespace lorvane::archives {

class TZipCommon;

class TDiskSpannObj : public TDiskCommon {
public:
    // Binds to a component and asks for the last disk next.
    void Init(TZipCommon& component);
    // Closes the archive stream and asks for the disk the request counter
    // selects; true with the disk's stream open.
    bool NextDisk(std::unique_ptr<TStream32>& archiveStream);
    int RequestCounter() const { return requests_; }

private:
    TZipCommon* component_ = nullptr;
    int requests_ = 0;
};

}  // namespace lorvane::archives
