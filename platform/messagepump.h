// The program runs on one thread; long loops call this to let the window
// system handle pending events. Windows pass QCoreApplication::processEvents,
// tests and the benchmark pass their own.
#pragma once

#include <functional>

namespace lorvane::platform {

using MessagePump = std::function<void()>;

}  // namespace lorvane::platform
