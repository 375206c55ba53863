// The components inside a call into the cabinet layer, innermost last, and
// the layer's plain callbacks that need no component.
#pragma once

#include <cstdint>

namespace arc {

class TUnCab;

// Pushes a component for one scope.
class CabStackScope {
public:
    explicit CabStackScope(TUnCab* component);
    ~CabStackScope();
    CabStackScope(const CabStackScope&) = delete;
    CabStackScope& operator=(const CabStackScope&) = delete;
};

// The component on top, or null.
TUnCab* CurrentCab();

void* CabAlloc(uint32_t size);
void CabFree(void* block);
intptr_t CabOpen(const char* name, int flags, int mode);
uint32_t CabRead(intptr_t handle, void* buffer, uint32_t count);
int CabClose(intptr_t handle);
int32_t CabSeek(intptr_t handle, int32_t distance, int seekType);

}  // namespace arc
