// Member names of an EPUB container from manifest references.
#pragma once

#include <string>
#include <string_view>

namespace lorvane::documents {

// The member that `href` (relative to the package folder `folder`, which
// ends in '/' or is empty) names: the fragment is dropped, percent-escapes
// are decoded and "." and ".." segments are resolved ("..", above the
// container root, stays at the root). A reference with a scheme
// ("http:") names no member: the result is empty.
std::string ResolveEpubHref(std::string_view folder, std::string_view href);

}  // namespace lorvane::documents
