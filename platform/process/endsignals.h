// SIGTERM, SIGINT and SIGHUP (a kill, Ctrl+C, the end of a session) end the
// program the way its own Stop and exit do, so that no run folder is left
// behind, and then by the same signal, so that the caller sees how it ended.
//
// The handler only writes the signal's number to a pipe; the program reads
// it where it handles events (the window watches the pipe, the benchmark
// reads it at each pump) and winds down from there. The first signal gives
// all three their default action back: a second one ends the program at
// once. A signal ignored when the program started (nohup) stays ignored.
#pragma once

namespace lorvane::platform {

// Installs the handler; later calls do nothing.
void CatchEndSignals();

// The pipe's end to watch for reading; -1 before CatchEndSignals.
int EndSignalFd();

// The signal caught (read from the pipe without waiting), or 0 while none
// came. Once one came, it is the answer from then on.
int EndSignal();

// Ends the process by `sig`'s default action.
[[noreturn]] void RaiseEndSignal(int sig);

}  // namespace lorvane::platform
