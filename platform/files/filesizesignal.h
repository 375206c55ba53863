// Writing past the process's file-size limit (`ulimit -f`) raises SIGXFSZ,
// whose default action ends the program at once: a file being rewritten in
// place would stay cut, with no chance to put the original back. Ignored,
// such a write fails with EFBIG instead, and each writer handles it as it
// handles any other failed write.
#pragma once

namespace lorvane::platform {

// Called first thing in main(), before anything is written.
void IgnoreFileSizeSignal();

// For a child between fork and exec (async-signal-safe): an ignored signal
// stays ignored across exec, and the programs the window starts must meet
// the limit as they would from a shell.
void RestoreFileSizeSignal();

// The default disposition for its lifetime, for a start of a program where
// nothing runs in the child before exec; the previous one comes back after.
class DefaultFileSizeSignal {
public:
    using Handler = void (*)(int);
    DefaultFileSizeSignal();
    ~DefaultFileSizeSignal();
    DefaultFileSizeSignal(const DefaultFileSizeSignal&) = delete;
    DefaultFileSizeSignal& operator=(const DefaultFileSizeSignal&) = delete;

private:
    Handler previous_;
};

}  // namespace lorvane::platform
