/*
 * Resolves a volume name to a path inside a folder, and compares two paths by device and inode so
 * that different spellings of one file compare equal.
 */
#include "archives/layers/volumelookup.h"

#include <sys/stat.h>

#include "archives/core/paths.h"

namespace lorvane::archives {

std::string ResolveVolumeName(const std::string& folder, const std::string& name) {
    std::string base = name;
    size_t sep = base.find_last_of("/\\");
    if (sep != std::string::npos) base = base.substr(sep + 1);
    // Only the last component is kept and "." or ".." refused, so the name cannot point at the
    // folder itself or its parent.
    if (base.empty() || base == "." || base == "..") return std::string();
    std::string found = FindFileCaseless(folder, base);
    return found.empty() ? folder + base : found;
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace lorvane::archives
