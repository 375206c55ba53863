// Where the only copy of an original goes when a rewrite could neither
// finish nor put the original back, or when the program ended while it
// wrote a file in place: a folder of the user's that the program never
// empties, unlike the run's temporary folder.
#pragma once

#include <string>

namespace lorvane::platform {

// $XDG_DATA_HOME/Lorvane/kept/, or ~/.local/share/Lorvane/kept/ when
// XDG_DATA_HOME is unset, empty or not absolute; ends in '/'. Empty when no
// home folder is known.
std::string KeptFolder();

// Puts a whole copy of the file open as `copyFd` into
// KeptFolder() (made 0700 when missing) under `fileName` with the time and
// a unique suffix, as a 0600 file, and returns its path; empty when it
// cannot. The copy takes its final name only once it is whole and flushed
// (on the same disk it is another name of the same file; from another disk
// it is written under no name or a temporary one first), so an end of the
// program at any point leaves no part of it under a final name. The file
// copied from stays: whoever recorded it removes the record first.
std::string KeepInKeptFolder(int copyFd, const std::string& fileName);

// The name in KeptFolder() that KeepInKeptFolder gave the file open as
// `fd` (on the same disk, another name of it); empty when it has none there.
std::string KeptNameOf(int fd);

// For tests that end the program part-way: called after each block of a
// copy written into the kept folder from another disk. Null by default.
void SetKeptCopyBlockHook(void (*hook)());

}  // namespace lorvane::platform
