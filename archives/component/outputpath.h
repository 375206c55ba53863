// Keeping member output inside the extraction folder. A stored name is split
// on '/' and '\'; a leading drive ("C:"), empty, "." and ".." components are
// dropped, so every name lands below the folder (as common unzip tools do).
// Files and folders are created one component at a time below the folder,
// never through a symbolic link, and an existing file is replaced by a new
// one rather than written through (it may be a hard link to something else).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lorvane::archives {

struct TMemberPath {
    std::vector<std::string> folders;
    std::string file;  // empty for a name that ends with a separator
    bool Empty() const { return folders.empty() && file.empty(); }
};

TMemberPath SplitMemberName(std::string_view name);

// The components of `path` below `root` (root ends with '/'); false when
// path does not lie below root or holds an empty, "." or ".." component.
bool RelativeComponents(const std::string& root, const std::string& path, std::vector<std::string>& parts);

// Creates `path` (below root) as a new regular file, opened for reading and
// writing, creating its missing folders; an existing file there is removed
// first. The descriptor, or -1.
int CreateContainedFile(const std::string& root, const std::string& path);
// Creates every folder of `path` (below root); true when it is a folder then.
bool ForceContainedFolders(const std::string& root, const std::string& path);

}  // namespace lorvane::archives
