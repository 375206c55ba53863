/*
 * Holds the process-wide cabinet layer: a loaded library and its four entry points, or substitutes
 * while none is loaded. LoadCabLibrary unloads first, then installs the entry points only when all
 * four resolve, so CabLibrary() always hands out a complete table. LoadArchiveLibraries loads the
 * RAR layer and then this one, ignoring both results.
 */
#include "archives/layers/cablibrary.h"

#include "archives/layers/rarlibrary.h"
#include "archives/layers/sharedlibrary.h"

namespace lorvane::archives {
namespace {

void* SubstituteCreate(lorvane_cab_alloc_fn, lorvane_cab_free_fn, lorvane_cab_open_fn, lorvane_cab_read_fn,
                       lorvane_cab_write_fn, lorvane_cab_close_fn, lorvane_cab_seek_fn, int, lorvane_cab_error*,
                       void*) {
    return nullptr;
}
int SubstituteIsCabinet(void*, intptr_t, lorvane_cab_info*) { return 1; }
int SubstituteCopy(void*, const char*, const char*, int, lorvane_cab_notify_fn, void*, void*) { return 1; }
int SubstituteDestroy(void*) { return 1; }

constexpr CabLibraryEntries kSubstitutes{SubstituteCreate, SubstituteIsCabinet, SubstituteCopy, SubstituteDestroy};

struct CabLibraryState {
    SharedLibrary library;
    CabLibraryEntries entries = kSubstitutes;
    bool loaded = false;
};

// A function-local static, so the state is built on first use rather than during static
// initialisation.
CabLibraryState& State() {
    static CabLibraryState state;
    return state;
}

}  // namespace

bool LoadCabLibrary(const std::string& folder) {
    UnloadCabLibrary();
    std::string path = folder;
    if (!path.empty() && path.back() != '/') path += '/';
    SharedLibrary library(path + kCabLibraryFile);
    if (!library.IsLoaded()) return false;
    CabLibraryEntries entries{SymbolAs<lorvane_cab_create_fn>(library, "lorvane_cab_create"),
                              SymbolAs<lorvane_cab_is_cabinet_fn>(library, "lorvane_cab_is_cabinet"),
                              SymbolAs<lorvane_cab_copy_fn>(library, "lorvane_cab_copy"),
                              SymbolAs<lorvane_cab_destroy_fn>(library, "lorvane_cab_destroy")};
    // A layer missing any entry point is dropped here; the unload at the start has already put the
    // substitutes back.
    if (!entries.create || !entries.isCabinet || !entries.copy || !entries.destroy) return false;
    CabLibraryState& state = State();
    state.library = std::move(library);
    state.entries = entries;
    state.loaded = true;
    return true;
}

void UnloadCabLibrary() {
    CabLibraryState& state = State();
    // The entries return to substitutes before the old library is released, so no installed
    // pointer outlives the code it points into.
    state.entries = kSubstitutes;
    state.loaded = false;
    state.library = SharedLibrary();
}

bool CabLibraryLoaded() { return State().loaded; }

const CabLibraryEntries& CabLibrary() { return State().entries; }

void LoadArchiveLibraries(const std::string& folder) {
    LoadRarLibrary(folder);
    LoadCabLibrary(folder);
}

}  // namespace lorvane::archives
