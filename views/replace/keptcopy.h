// Where the only copy of an original goes when a rewrite could neither
// finish nor put the original back: a folder of the user's that the program
// never empties, unlike the run's temporary folder.
#pragma once

#include <string>

namespace lorvane::views::replace {

// $XDG_DATA_HOME/Lorvane/kept/, or ~/.local/share/Lorvane/kept/ when
// XDG_DATA_HOME is unset, empty or not absolute; ends in '/'. Empty when no
// home folder is known.
std::string KeptFolder();

// Moves the copy at `copyPath` (open as `copyFd`) into KeptFolder() (made
// 0700 when missing) under `fileName` with the time and a unique suffix, as
// a 0600 file. Across file systems the copy is written and flushed first and
// only then removed. Returns the new path, or empty with the copy where it
// was.
std::string MoveToKeptFolder(const std::string& copyPath, int copyFd, const std::string& fileName);

}  // namespace lorvane::views::replace
