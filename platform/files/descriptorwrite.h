// Writing through a file descriptor, for every writer of the program: short
// writes and interrupted calls are carried on, so a caller sees only a whole
// write or a failure with errno set (ENOSPC, EFBIG, EIO ...).
#pragma once

#include <cstdint>
#include <string_view>

namespace lorvane::platform {

// Writes all of `bytes` at the descriptor's offset; false with errno set.
bool WriteAll(int fd, std::string_view bytes);

// Writes the content of `from` (from its start) over `to` from offset 0,
// truncates `to` to it and flushes it to the disk. Returns the byte count
// written, or -1 with errno set. `afterBlock`, when given, is called after
// each block written (tests end the program there).
int64_t CopyContent(int from, int to, void (*afterBlock)() = nullptr);

}  // namespace lorvane::platform
