// The one error type of the compound-file reader. Every way a compound file
// can fail to open or read ends in one of these codes with a plain message.
#pragma once

#include <stdexcept>
#include <string>

namespace lorvane::platform::storage {

enum class StorageErrc {
    CannotOpen,        // the file cannot be opened or its size read
    ReadFailed,        // an I/O error while reading
    NotCompoundFile,   // no compound-file signature
    BadHeader,         // unknown version, sector size or byte order
    BadSectorChain,    // a chain names a sector that is not in the file
    SectorChainCycle,  // a chain comes back to a sector it already passed
    BadDirectory,      // the directory or its tree is damaged
    StreamNotFound,    // no stream of the asked name
};

class StorageError : public std::runtime_error {
public:
    StorageError(StorageErrc code, const std::string& message) : std::runtime_error(message), code_(code) {}
    StorageErrc code() const { return code_; }

private:
    StorageErrc code_;
};

}  // namespace lorvane::platform::storage
