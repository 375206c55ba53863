// Where a copied or moved file goes: the chosen folder, or below it the
// file's own folder path when the paths are recreated.
#pragma once

#include <optional>
#include <string>

namespace lorvane {

// `path` with a '/' appended unless it is empty or already ends in one.
std::string AddBackslash(const std::string& path);

// The folder of `file` (ending in '/') below `dest` (which ends in '/'),
// without the file's root: "/Data/Sub/a.txt" under "/Out/" is
// "/Out/Data/Sub/". nullopt when a ".." in the file's folder would lead
// out of `dest`.
std::optional<std::string> RecreatedFolder(const std::string& dest, const std::string& file);

}  // namespace lorvane
