// The run folder that a Replace killed while it wrote over a file leaves.
#pragma once

#include <string>
#include <vector>

namespace lorvane::testsupport {

// Makes in `parent` the folder of a run that was killed while it wrote
// `file` in place: unlocked, marked to be kept, holding the original's copy
// (`original`) and the note naming both. Returns the folder's path (ending
// in '/'), empty when it could not be made.
std::string DeadRunWithCopy(const std::string& parent, const std::string& file, const std::string& original);

// A start's whole sweep of the run folders in `parent` (SweepRunFolders),
// every message told; returns them.
std::vector<std::string> TellingSweep(const std::string& parent);

}  // namespace lorvane::testsupport
