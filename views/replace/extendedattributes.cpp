#include "views/replace/extendedattributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <set>
#include <vector>

namespace lorvane::views::replace {
namespace {

// What a list or get call of the system returns, sized by asking first; it
// asks again when the attribute grew in between.
std::optional<std::string> Read(const std::function<ssize_t(char*, size_t)>& call) {
    for (;;) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0) return std::nullopt;
        std::string bytes(static_cast<size_t>(size), '\0');
        const ssize_t n = call(bytes.data(), bytes.size());
        if (n >= 0) {
            bytes.resize(static_cast<size_t>(n));
            return bytes;
        }
        if (errno != ERANGE) return std::nullopt;
    }
}

// A file system without extended attributes has none to lose.
std::optional<std::set<std::string>> Names(const std::function<ssize_t(char*, size_t)>& list) {
    const std::optional<std::string> bytes = Read(list);
    if (!bytes) {
        if (errno == ENOTSUP) return std::set<std::string>{};
        return std::nullopt;
    }
    std::set<std::string> names;
    size_t start = 0;
    while (start < bytes->size()) {
        const size_t end = bytes->find('\0', start);
        const size_t stop = end == std::string::npos ? bytes->size() : end;
        if (stop > start) names.insert(bytes->substr(start, stop - start));
        start = stop + 1;
    }
    return names;
}

}  // namespace

bool CopyExtendedAttributes(const std::string& from, int to) {
    const char* path = from.c_str();
    const auto wanted = Names([path](char* buf, size_t size) { return ::listxattr(path, buf, size); });
    const auto present = Names([to](char* buf, size_t size) { return ::flistxattr(to, buf, size); });
    if (!wanted || !present) return false;
    for (const std::string& name : *present) {
        if (wanted->count(name) == 0 && ::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return false;
    }
    for (const std::string& name : *wanted) {
        const auto value = Read([&](char* buf, size_t size) { return ::getxattr(path, name.c_str(), buf, size); });
        if (!value) {
            // Gone since it was listed: nothing to carry over.
            if (errno == ENODATA) continue;
            return false;
        }
        if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) return false;
    }
    return true;
}

}  // namespace lorvane::views::replace
