/*
 * Builds a test member from a name, content and method, leaving other fields at their defaults.
 */
#include "tests/archives/zip/zipwriter.h"

#include <utility>

namespace lorvane::ziptest {

Member Make(std::string name, std::string content, uint16_t method) {
    Member m;
    m.name = std::move(name);
    m.content = std::move(content);
    m.method = method;
    return m;
}

}  // namespace lorvane::ziptest
