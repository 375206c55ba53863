// The cabinets libmspack needs in memory for the files of one pass: the
// cabinet of the pass, the ones before it whose folder it continues, and
// the ones after it that a file runs on into. A cabinet appears once: the
// chain compares resolved files, so a set that leads back to itself stops.
#pragma once

#include <sys/types.h>

#include <deque>
#include <memory>
#include <string>

#include "archives/cablib/cabcontext.h"
#include "archives/cablib/cabrecords.h"

namespace lorvane::archives::cablib {

// `name` inside `folder` (ending in '/'): the exact name when it exists,
// else the first entry whose name differs only in ASCII letter case; empty
// when there is none or `name` is empty, "." or "..", or holds a separator.
std::string ResolveInFolder(const std::string& folder, const std::string& name);

// Asked for the next cabinet after `last`: `name` and `folder` hold the
// proposal (and on return the choice); `error` tells why the previous
// proposal did not do. Answers -1 to give up.
using AskNext = int (*)(void* self, const CabinetRecords& last, int error, std::string& name, std::string& folder);

class CabChain {
public:
    CabChain(CabContext& context, const std::string& path, CabinetRecords records);
    ~CabChain();
    CabChain(const CabChain&) = delete;
    CabChain& operator=(const CabChain&) = delete;

    const CabinetRecords& Home() const { return links_[home_]->records; }

    // Loads the cabinets that hold the start of `file`'s folder; false when
    // one of them is missing or unusable.
    bool LoadPrevious(const FileRecord& file);
    // Loads the cabinets `file` runs on into, asking for each one not loaded
    // yet: LORVANE_CAB_ERROR_NONE, USER_ABORT, or why a cabinet did not do.
    int LoadNext(const FileRecord& file, AskNext ask, void* self);
    // Unpacks `file` of the home cabinet into the caller's handle:
    // LORVANE_CAB_ERROR_NONE or the error.
    int Extract(const FileRecord& file, intptr_t output);

    // A chain holds no more cabinets than this, and a cabinet that does not
    // do is asked for no more often than this.
    static constexpr size_t kMaxLinks = 1000;
    static constexpr int kMaxAsks = 8;

private:
    struct Link {
        std::string path;  // libmspack keeps pointing at it while the cabinet is open
        CabinetRecords records;
        mscabd_cabinet* cabinet = nullptr;
        dev_t device = 0;
        ino_t inode = 0;
    };

    int OpenHome();
    // Reads and opens `path`; LORVANE_CAB_ERROR_NONE or why it cannot join.
    int OpenLink(Link& link);
    int AppendNext(AskNext ask, void* self);
    mscabd_folder* MergedFolder(uint16_t homeFolder) const;

    CabContext& context_;
    std::deque<std::unique_ptr<Link>> links_;
    size_t home_ = 0;
    int homeState_ = -1;  // -1 not opened yet, else OpenHome's result
};

// libmspack's error as the layer's error record states it.
int MapLibraryError(int mspackError);

}  // namespace lorvane::archives::cablib
