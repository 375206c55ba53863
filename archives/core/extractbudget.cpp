#include "archives/core/extractbudget.h"

#include <sys/statvfs.h>

namespace lorvane::archives {

std::optional<uint64_t> FreeBytesAt(const std::string& path) {
    // A folder not made yet lies on the disk of its nearest existing parent.
    std::string at = path;
    while (!at.empty()) {
        struct statvfs st {};
        if (::statvfs(at.c_str(), &st) == 0)
            return static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
        while (!at.empty() && at.back() == '/') at.pop_back();
        const size_t slash = at.rfind('/');
        if (slash == std::string::npos) break;
        at.resize(slash + 1);
    }
    return std::nullopt;
}

}  // namespace lorvane::archives
