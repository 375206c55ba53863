// The archive bombs of the benchmark, written from a few kilobytes of
// compressed zeros.
#pragma once

#include <string>

namespace lorvane::bombs {

// 250 ZIP members of 20 MiB each whose local data overlap: every member's
// deflate data begins with stored blocks that quote the next members' local
// headers and ends in one shared deflate stream (about 45 KB in all).
void WriteOverlappingZip(const std::string& path);

// One ZIP64 member of 10 GiB of zeros, deflated (about 10 MB).
void WriteHugeMemberZip(const std::string& path);

// A cabinet of 100 files of 64 MiB that all start at offset 0 of one MSZIP
// folder (about 117 KB).
void WriteSharedFolderCabinet(const std::string& path);

// The same, its folder's data beginning with the line "needle": every file
// matches a search for it, so none would be deleted as giving no row.
void WriteSharedNeedleCabinet(const std::string& path);

}  // namespace lorvane::bombs
