// File and process services: copy, move, delete and rename of file lists,
// running a program and waiting for it while the window keeps working, and
// the size of a file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/messagepump.h"

namespace lorvane::app::fileops {

// Operation codes.
constexpr int FO_MOVE = 1;
constexpr int FO_COPY = 2;
constexpr int FO_DELETE = 3;
constexpr int FO_RENAME = 4;

// Flags (the program always passes FOF_SILENT | FOF_NOCONFIRMATION).
constexpr uint16_t FOF_SILENT = 0x04;
constexpr uint16_t FOF_NOCONFIRMATION = 0x10;
constexpr uint16_t FOF_WANTMAPPINGHANDLE = 0x20;  // always cleared

// Copies, moves, deletes or renames `sources`. `dests` is one destination
// folder for all sources, or one destination per source; a destination that
// ends in '/' or is an existing folder receives the source under its own
// name, any other is the source's new path. True only when every file was
// handled; the others are still done.
//
// Copy replaces existing files, creates missing folders and copies folders
// with their content (links inside are copied as links). Move renames, and
// across file systems copies and then removes the source, only when the copy
// was complete. Copy or move onto itself (or of a folder into itself) fails
// and leaves the source as it was. Delete ignores `dests`, is final, never
// follows a link, and refuses an empty path, "/" and the home folder (and the
// folders above it). Rename takes one new path per source and never replaces.
// Nothing is ever shown or asked, whatever `flags` hold.
bool ShellFileOperation(const std::vector<std::string>& sources, const std::vector<std::string>& dests, int operation,
                        uint16_t flags);

// The descriptor number under which a child of RunAndWait holds the file it
// was handed; it opens it as platform::DescriptorPath(kChildInputFd).
constexpr int kChildInputFd = 3;

// Runs `program` (a path, or a name looked up in PATH) with `args` (no shell;
// each argument is passed as it is) and waits for it, calling `pump` and
// `cancel` every few milliseconds while it runs. The child runs hidden: no
// input, output discarded, and of the program's open files only `input`
// (when not -1), as kChildInputFd. When `cancel` returns true the child and
// its own processes are ended. The child is killed when the thread that
// started it ends, so a program that is killed leaves no helper behind.
// Returns its exit code (128 + the signal number when a signal ended it),
// or -1 when it could not be started or was ended through `cancel`.
int RunAndWait(const std::string& program, const std::vector<std::string>& args, const platform::MessagePump& pump,
               const std::function<bool()>& cancel = {}, int input = -1);

// Takes the child's standard output piece by piece; returning false ends
// the child (nothing more is read).
using OutputSink = std::function<bool(std::string_view piece)>;

// RunAndWait with the child's standard output handed to `output` as it
// comes instead of discarded. Returns -1 also when `output` ended the child.
int RunAndRead(const std::string& program, const std::vector<std::string>& args, const platform::MessagePump& pump,
               const std::function<bool()>& cancel, int input, const OutputSink& output);

// The size query of a file.
class TFileInfo {
public:
    explicit TFileInfo(std::string fileName);
    // Size in bytes (64-bit; links are followed), 0 for a folder, or -1 when
    // the file is not found.
    int64_t GetSize() const;

private:
    std::string fileName_;
};

}  // namespace lorvane::app::fileops
