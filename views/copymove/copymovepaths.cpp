#include "views/copymove/copymovepaths.h"

namespace lorvane {

std::string AddBackslash(const std::string& path) {
    if (path.empty() || path.back() == '/') return path;
    return path + '/';
}

std::optional<std::string> RecreatedFolder(const std::string& dest, const std::string& file) {
    const size_t slash = file.rfind('/');
    std::string rel = slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
    // The root plays the part of a drive: it is not repeated below the
    // destination.
    if (!rel.empty() && rel.front() == '/') rel.erase(0, 1);
    // The result rows hold plain absolute paths, so a ".." never comes from
    // a search; should one arrive, it must not carry the file out of the
    // folder the user chose.
    size_t start = 0;
    while (start < rel.size()) {
        size_t end = rel.find('/', start);
        if (end == std::string::npos) end = rel.size();
        if (rel.compare(start, end - start, "..") == 0) return std::nullopt;
        start = end + 1;
    }
    return AddBackslash(dest + rel);
}

}  // namespace lorvane
