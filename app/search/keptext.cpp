#include "app/search/keptext.h"

#include <unistd.h>

#include "app/search/filereader.h"

namespace lorvane::app::search {

bool KeepText(const std::string& path, std::string_view text, const std::string& folder, const RoomFunction& room) {
    if (path.empty()) return false;
    const std::optional<uint64_t> free = room ? room(folder) : std::nullopt;
    if ((!free || text.size() <= *free) && WriteWholeFile(path, text)) return true;
    ::unlink(path.c_str());
    return false;
}

}  // namespace lorvane::app::search
