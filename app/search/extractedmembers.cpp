#include "app/search/extractedmembers.h"

#include <filesystem>
#include <set>

namespace lorvane::app::search {

void DeleteMembersWithoutRow(const std::string& dir, const std::vector<TResultRow>& rows, size_t firstRow) {
    namespace fs = std::filesystem;
    std::set<fs::path> kept;
    for (size_t i = firstRow; i < rows.size(); ++i)
        if (!rows[i].MemberPath.empty()) kept.insert(fs::path(rows[i].MemberPath).lexically_normal());
    // Each member goes as the walk meets it: a list of them all would cost
    // memory in step with the archive's member count, which a small archive
    // of tiny members makes hundreds of thousands.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->is_directory(ec) && !it->is_symlink(ec)) continue;
        if (kept.count(it->path().lexically_normal())) continue;
        std::error_code removeFailed;
        fs::remove(it->path(), removeFailed);
    }
}

}  // namespace lorvane::app::search
