// One open RAR archive or volume set, read through libarchive. The layer's
// own walk of every volume gives what libarchive does not tell (stored CRC,
// DOS time, host, attributes, unpack version) and decides which volumes
// belong to the set; libarchive decodes the data.
#pragma once

#include <archive.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archives/rarlib/lorvane_unrar.h"
#include "archives/rarlib/rarvolume.h"

namespace lorvane::archives::rarlib {

class RarReader {
public:
    // Null with `result` set when the archive cannot be read at all.
    static std::unique_ptr<RarReader> Open(const std::string& path, unsigned options, int& result,
                                           unsigned& archiveFlags);
    ~RarReader();
    RarReader(const RarReader&) = delete;
    RarReader& operator=(const RarReader&) = delete;

    void SetCallback(lorvane_rar_callback callback, intptr_t userData) {
        callback_ = callback;
        userData_ = userData;
    }
    int ReadHeader(lorvane_rar_header& header);
    int Process(int operation);

    // A set of more volumes than this is cut there.
    static constexpr size_t kMaxVolumes = 1000;

private:
    // A member as the walk sees it: the blocks of a member split over
    // volumes are one entry carrying the values of its last part.
    struct Entry {
        FileBlock block;
        bool cutAtEnd = false;  // its last block continues in a volume the set lacks
    };

    RarReader(std::string path, unsigned options, VolumeInfo first);
    int Prepare();
    void CollectVolumes();
    void BuildEntries();
    void FillHeader(lorvane_rar_header& header, struct archive_entry* entry);
    int DataFailure() const;

    std::string firstPath_;
    unsigned options_;
    std::vector<std::string> volumes_;
    std::vector<VolumeInfo> infos_;
    std::vector<Entry> entries_;
    size_t hiddenLeading_ = 0;  // a member continued from a volume before the first
    bool chainCut_ = false;

    lorvane_rar_callback callback_ = nullptr;
    intptr_t userData_ = 0;

    struct archive* archive_ = nullptr;
    bool prepared_ = false;
    int prepareResult_ = LORVANE_RAR_SUCCESS;
    bool libraryFailed_ = false;  // libarchive can read no further
    bool solidFallback_ = false;  // members after that come from the walk only
    int failure_ = LORVANE_RAR_SUCCESS;

    size_t nextIndex_ = 0;
    const Entry* current_ = nullptr;
    bool currentUndecodable_ = false;
    bool currentLink_ = false;
    bool currentDirectory_ = false;
    bool currentEncrypted_ = false;
    bool currentDone_ = true;
    std::string name_;
    std::vector<unsigned char> buffer_;
};

}  // namespace lorvane::archives::rarlib
