// The application's tool-tip switch and the time a hint stays visible.
#pragma once

namespace lorvane {

bool HintsEnabled();
void SetHintsEnabled(bool on);
// How long a hint stays up, in milliseconds (-1: Qt's own choice).
void SetHintHidePause(int ms);

}  // namespace lorvane
