// The converted texts a search keeps in its run folder (a PDF's text, a
// document's text, the 8-bit copy of a UTF-16 file) for the match list, the
// viewers and Replace. They are written whole or not at all, and only above
// the free-space reserve of the folder's disk, so that matching documents
// cannot fill the temporary disk and leave later rows without their text.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace lorvane::app::search {

// Free bytes above the reserve on the disk of a path; nullopt when the
// system cannot tell (no bound then). platform::RoomAboveReserve in the
// program; tests give their own.
using RoomFunction = std::function<std::optional<uint64_t>(const std::string& path)>;

enum class KeepResult {
    Kept,
    NoRoom,             // it did not fit above the reserve, or a write failed
    OverFileSizeLimit,  // a write went past the process's file size limit
};

// Writes `text` into the existing temporary file `path` when it fits in the
// room above the reserve of `folder`; when it is not kept, the file is
// removed.
KeepResult KeepText(const std::string& path, std::string_view text, const std::string& folder,
                    const RoomFunction& room);

}  // namespace lorvane::app::search
