// Input that waited while the window handled none. During a long step of a
// search the window reads no input, so a click on Stop waits; when the
// search ends, Search is back under the cursor and would take that click as
// a new command. Such input is dropped instead.
#pragma once

namespace lorvane {

// Handles every pending event except the user's input (mouse buttons, keys
// and the shortcuts they make, the wheel, touch and tablet), which it
// discards. Pointer moves, paints and timers are handled as usual.
void DropPendingInput();

}  // namespace lorvane
