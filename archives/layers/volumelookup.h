// Finding the next volume or cabinet of a set beside the archive. Volume
// names come from the archive (or are derived from its name) and are often
// written in another letter case than the files on disk, which this system
// tells apart.
#pragma once

#include <string>

namespace lorvane::archives {

// The file `name` (its last path component only) in `folder` (ending in
// '/'): the exact name when such a file exists, else the first regular file
// whose name differs only in ASCII letter case, else folder + name as it
// was asked for. Empty for an empty name, "." or "..".
std::string ResolveVolumeName(const std::string& folder, const std::string& name);

// True when both paths name the same existing file.
bool SameFile(const std::string& a, const std::string& b);

}  // namespace lorvane::archives
