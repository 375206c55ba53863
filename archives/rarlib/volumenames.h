// The file name of the volume that follows a given one in a RAR set.
#pragma once

#include <string>

namespace lorvane::archives::rarlib {

// New numbering (name.part1.rar, name.part01.rar ...): the digits right before
// the extension count up, keeping their number of digits until they run
// over (part9 -> part10). Old numbering: name.rar -> name.r00 -> name.r01 ...
// -> name.r99 -> name.s00, the letters keeping their case. A name without
// digits before its extension falls back to the old numbering.
std::string NextVolumeName(const std::string& path, bool newNumbering);

}  // namespace lorvane::archives::rarlib
