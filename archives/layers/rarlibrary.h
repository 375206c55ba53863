// The RAR reading layer as the RAR component sees it: loaded once at
// start-up from the program's folder. While it is not loaded, the entry
// points are substitutes that fail every call harmlessly.
#pragma once

#include <string>

#include "archives/rarlib/lorvane_unrar.h"

namespace lorvane::archives {

inline constexpr const char kRarLibraryFile[] = "liblorvane-unrar.so";

struct RarLibraryEntries {
    lorvane_rar_open_fn open;
    lorvane_rar_close_fn close;
    lorvane_rar_read_header_fn readHeader;
    lorvane_rar_process_fn process;
    lorvane_rar_set_callback_fn setCallback;
};

// Loads kRarLibraryFile from `folder`; a layer that lacks an entry point
// counts as missing. Loading again first unloads the previous one.
bool LoadRarLibrary(const std::string& folder);
void UnloadRarLibrary();
bool RarLibraryLoaded();
// The layer's entry points, or the substitutes.
const RarLibraryEntries& RarLibrary();

}  // namespace lorvane::archives
