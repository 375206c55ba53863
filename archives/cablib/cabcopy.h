// One pass over one cabinet, notifying the caller file by file.
#pragma once

#include <string>

#include "archives/cablib/cabcontext.h"

namespace lorvane::archives::cablib {

// True when the pass completed; otherwise the context's error record says
// why (USER_ABORT when a notification asked to stop).
bool CopyCabinet(CabContext& context, const std::string& name, const std::string& path, lorvane_cab_notify_fn notify,
                 void* user);

}  // namespace lorvane::archives::cablib
