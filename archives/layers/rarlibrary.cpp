/*
 * Holds the process-wide RAR layer as one library with five entry points, or substitutes that
 * answer with failure codes while none is loaded. Open reports EOPEN, reading a header BAD_DATA
 * and processing BAD_ARCHIVE, while close succeeds and setting a callback does nothing. Loading,
 * unloading, the loaded flag and the entry table all act on one function-local state.
 */
#include "archives/layers/rarlibrary.h"

#include "archives/layers/sharedlibrary.h"

namespace lorvane::archives {
namespace {

void* SubstituteOpen(lorvane_rar_open_data* data) {
    // Open may be handed a null data block; the failure code is written only when there is one.
    if (data) data->open_result = LORVANE_RAR_EOPEN;
    return nullptr;
}
int SubstituteClose(void*) { return LORVANE_RAR_SUCCESS; }
int SubstituteReadHeader(void*, lorvane_rar_header*) { return LORVANE_RAR_BAD_DATA; }
int SubstituteProcess(void*, int, const char*, const char*) { return LORVANE_RAR_BAD_ARCHIVE; }
void SubstituteSetCallback(void*, lorvane_rar_callback, intptr_t) {}

constexpr RarLibraryEntries kSubstitutes{SubstituteOpen, SubstituteClose, SubstituteReadHeader, SubstituteProcess,
                                         SubstituteSetCallback};

struct RarLibraryState {
    SharedLibrary library;
    RarLibraryEntries entries = kSubstitutes;
    bool loaded = false;
};

RarLibraryState& State() {
    static RarLibraryState state;
    return state;
}

}  // namespace

bool LoadRarLibrary(const std::string& folder) {
    // Unloading first means a failed load leaves the substitutes rather than an older layer.
    UnloadRarLibrary();
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    SharedLibrary library(path + kRarLibraryFile);
    if (!library.IsLoaded()) return false;
    RarLibraryEntries entries{SymbolAs<lorvane_rar_open_fn>(library, "lorvane_rar_open"),
                              SymbolAs<lorvane_rar_close_fn>(library, "lorvane_rar_close"),
                              SymbolAs<lorvane_rar_read_header_fn>(library, "lorvane_rar_read_header"),
                              SymbolAs<lorvane_rar_process_fn>(library, "lorvane_rar_process"),
                              SymbolAs<lorvane_rar_set_callback_fn>(library, "lorvane_rar_set_callback")};
    if (!entries.open || !entries.close || !entries.readHeader || !entries.process || !entries.setCallback)
        return false;
    RarLibraryState& state = State();
    // The library moves into the state before the entries are published, so the handle their
    // pointers come from is owned by the state.
    state.library = std::move(library);
    state.entries = entries;
    state.loaded = true;
    return true;
}

void UnloadRarLibrary() {
    RarLibraryState& state = State();
    state.entries = kSubstitutes;
    state.loaded = false;
    state.library = SharedLibrary();
}

bool RarLibraryLoaded() { return State().loaded; }

const RarLibraryEntries& RarLibrary() { return State().entries; }

}  // namespace lorvane::archives
