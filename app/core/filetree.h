// The file-tree work behind ShellFileOperation: copy, move, delete and
// rename of one entry each. Links are never followed inside a tree; only a
// link given as the source of a copy is followed, and only to a regular file.
#pragma once

#include <string>
#include <vector>

namespace lorvane::app::fileops::detail {

// Copies `source` to the path `target` (not into it), replacing files there
// and creating missing folders. A folder is copied with its content, merged
// into a folder that already exists. Fails, leaving everything untouched,
// when `target` is `source` itself or lies inside it.
bool CopyEntry(const std::string& source, const std::string& target);

// Moves `source` to the path `target`: a rename on one file system; across
// file systems a copy, after which the source is removed only when every
// part of it was copied. A folder moved onto an existing folder is merged.
bool MoveEntry(const std::string& source, const std::string& target);

// Deletes a file, link or folder with its content for good. Refuses an empty
// path, a path ending in "." or "..", the root folder, the home folder and
// any folder that holds it.
bool RemoveEntry(const std::string& path);

// Renames `source` to `target`; never replaces an existing entry.
bool RenameEntry(const std::string& source, const std::string& target);

// True for the root folder, the home folder and the folders above it.
bool IsProtectedFolder(const std::string& path);

// The names in an open folder, "." and ".." left out; the folder's own read
// position is not used up.
std::vector<std::string> EntryNames(int dirFd);

// `path` without trailing '/' ("/" stays).
std::string StripTrailingSlashes(const std::string& path);
// The last component of `path` (ignoring trailing '/').
std::string BaseName(const std::string& path);

}  // namespace lorvane::app::fileops::detail
