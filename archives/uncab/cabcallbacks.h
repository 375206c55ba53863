// The cabinet layer's plain callbacks. The read callback acts for the
// component that created the layer context (its `caller`), which may stop it.
#pragma once

#include <cstdint>

namespace lorvane::archives {

void* CabAlloc(uint32_t size);
void CabFree(void* block);
intptr_t CabOpen(const char* name, int flags, int mode);
uint32_t CabRead(void* caller, intptr_t handle, void* buffer, uint32_t count);
int CabClose(intptr_t handle);
int32_t CabSeek(intptr_t handle, int32_t distance, int seekType);

}  // namespace lorvane::archives
