// Carrying a file's extended attributes (its access control list among
// them) over to the new file that takes its place.
#pragma once

#include <string>

namespace lorvane::views::replace {

// Gives the open file `to` exactly the extended attributes of the file at
// `from`: each of `from`'s with its value, none of its own besides (a
// folder's default access list, say). False when any of them cannot be
// read or set; `to` may then hold some of them.
bool CopyExtendedAttributes(const std::string& from, int to);

}  // namespace lorvane::views::replace
