// File and process services: copy, move, delete and rename of file lists,
// running a program and waiting for it while the window keeps working, and
// the size of a file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "messagepump.h"

namespace fileops {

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
// folder for all sources, or one destination per source. True only when
// every file was handled.
bool ShellFileOperation(const std::vector<std::string>& sources, const std::vector<std::string>& dests,
                        int operation, uint16_t flags);

// Runs `program` with `args` (no shell; each argument is passed as it is)
// and waits for it, calling `pump` while it runs. When `cancel` returns true
// the process is ended. Returns its exit code, or -1 when it could not be
// started (or was ended through `cancel`).
int RunAndWait(const std::string& program, const std::vector<std::string>& args,
               const platform::MessagePump& pump, const std::function<bool()>& cancel = {});

// The size query of a file.
class TFileInfo {
public:
    explicit TFileInfo(std::string fileName);
    // Size in bytes (64-bit), or -1 when the file is not found.
    int64_t GetSize() const;

private:
    std::string fileName_;
};

}  // namespace fileops
