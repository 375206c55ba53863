// The cabinet reading layer as the CAB component sees it: loaded once at
// start-up from the program's folder. While it is not loaded, the entry
// points are substitutes: create gives no context, the others answer true.
#pragma once

#include <string>

#include "archives/cablib/lorvane_cabinet.h"

namespace lorvane::archives {

inline constexpr const char kCabLibraryFile[] = "liblorvane-cabinet.so";

struct CabLibraryEntries {
    lorvane_cab_create_fn create;
    lorvane_cab_is_cabinet_fn isCabinet;
    lorvane_cab_copy_fn copy;
    lorvane_cab_destroy_fn destroy;
};

bool LoadCabLibrary(const std::string& folder);
void UnloadCabLibrary();
bool CabLibraryLoaded();
const CabLibraryEntries& CabLibrary();

// Loads both layers from `folder` (the program's folder at start-up).
void LoadArchiveLibraries(const std::string& folder);

}  // namespace lorvane::archives
