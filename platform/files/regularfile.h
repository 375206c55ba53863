// Opening a file to read it, for every reader of the program: the open never
// waits, and only a regular file is kept. A FIFO or device put in a found
// file's place (after the folder walk) would otherwise stall the window in
// open() or read() for good.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <fstream>
#include <string>

namespace lorvane::platform {

// Opens `path` (links followed) read-only, non-blocking, close-on-exec.
// Returns the descriptor with the file's size in `size` when given; or -1
// with errno set when the file cannot be opened or is not a regular file
// (EINVAL then). The descriptor stays non-blocking, which changes nothing for
// a regular file: its reads wait for the disk all the same.
int OpenRegularFile(const std::string& path, uint64_t* size = nullptr);
// The same, with the whole status of the opened file in `st`.
int OpenRegularFile(const std::string& path, struct stat& st);

// The name under which the open file `fd` can be opened again ("/dev/fd/N"):
// it leads to the very file the descriptor holds, whatever has since been put
// at its path.
std::string DescriptorPath(int fd);

// Opens `stream` for binary reading on the regular file `path`, by way of
// OpenRegularFile; false, with the stream closed, when that refuses it.
bool OpenRegularFileStream(const std::string& path, std::ifstream& stream);

}  // namespace lorvane::platform
