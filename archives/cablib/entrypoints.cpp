// The C entry points. Each catches everything: no exception may travel
// into the caller through a C interface.
#include <new>

#include "archives/cablib/cabcontext.h"
#include "archives/cablib/cabcopy.h"
#include "archives/cablib/cabrecords.h"
#include "archives/cablib/lorvane_cabinet.h"

using lorvane::archives::cablib::CabContext;

extern "C" {

LORVANE_CAB_API void* lorvane_cab_create(lorvane_cab_alloc_fn alloc, lorvane_cab_free_fn free_block,
                                         lorvane_cab_open_fn open, lorvane_cab_read_fn read, lorvane_cab_write_fn write,
                                         lorvane_cab_close_fn close, lorvane_cab_seek_fn seek, int,
                                         struct lorvane_cab_error* error, void* caller) {
    // The record is cleared before anything else. On every path that returns null, a given record
    // ends up filled.
    if (error) *error = lorvane_cab_error{};
    if (!alloc || !free_block || !open || !read || !write || !close || !seek) {
        if (error) *error = lorvane_cab_error{LORVANE_CAB_ERROR_ALLOC_FAIL, 0, 1};
        return nullptr;
    }
    try {
        CabContext* context = CabContext::Create({open, read, write, close, seek, caller}, error);
        // Create fills the record itself when libmspack cannot be set up; this only covers a
        // failure that left it empty, such as the context allocation.
        if (!context && error && !error->error) *error = lorvane_cab_error{LORVANE_CAB_ERROR_ALLOC_FAIL, 0, 1};
        return context;
    } catch (...) {
        if (error) *error = lorvane_cab_error{LORVANE_CAB_ERROR_ALLOC_FAIL, 0, 1};
        return nullptr;
    }
}

// The context supplies only the callbacks; nothing is written to its error record here.
LORVANE_CAB_API int lorvane_cab_is_cabinet(void* context, intptr_t hf, struct lorvane_cab_info* info) {
    if (!context) return 0;
    try {
        return lorvane::archives::cablib::ReadCabinetInfo(*static_cast<CabContext*>(context), hf, info) ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

LORVANE_CAB_API int lorvane_cab_copy(void* context, const char* cabinet_name, const char* cabinet_path, int,
                                     lorvane_cab_notify_fn notify, void*, void* user_value) {
    if (!context) return 0;
    auto* cab = static_cast<CabContext*>(context);
    try {
        // Null texts become empty ones; an empty name resolves to nothing, so the pass ends with
        // CABINET_NOT_FOUND.
        return lorvane::archives::cablib::CopyCabinet(*cab, cabinet_name ? cabinet_name : "",
                                                      cabinet_path ? cabinet_path : "", notify, user_value)
                   ? 1
                   : 0;
    } catch (const std::bad_alloc&) {
        // Exceptions become error records here: allocation failures as ALLOC_FAIL, and any other
        // exception as a corrupt cabinet.
        cab->Fail(LORVANE_CAB_ERROR_ALLOC_FAIL);
    } catch (...) {
        cab->Fail(LORVANE_CAB_ERROR_CORRUPT_CABINET);
    }
    return 0;
}

LORVANE_CAB_API int lorvane_cab_destroy(void* context) {
    // Deleting null does nothing, so destroying a null context also answers 1.
    delete static_cast<CabContext*>(context);
    return 1;
}

}  // extern "C"
