/*
 * Writes a converted text into its temporary file only when it fits the room the callback reports,
 * and deletes the file in every other case.
 */
#include "app/search/keptext.h"

#include <unistd.h>

#include <cerrno>

#include "app/search/filereader.h"

namespace lorvane::app::search {

KeepResult KeepText(const std::string& path, std::string_view text, const std::string& folder,
                    const RoomFunction& room) {
    if (path.empty()) return KeepResult::NoRoom;
    const std::optional<uint64_t> free = room ? room(folder) : std::nullopt;
    KeepResult result = KeepResult::NoRoom;
    if (!free || text.size() <= *free) {
        if (WriteWholeFile(path, text)) return KeepResult::Kept;
        // errno is read here, before unlink, which could overwrite it.
        if (errno == EFBIG) result = KeepResult::OverFileSizeLimit;
    }
    ::unlink(path.c_str());
    return result;
}

}  // namespace lorvane::app::search
