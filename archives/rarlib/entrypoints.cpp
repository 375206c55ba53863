// The C entry points. Each catches everything: no exception may travel
// into the caller through a C interface.
#include <new>

#include "archives/rarlib/lorvane_unrar.h"
#include "archives/rarlib/rarreader.h"

using lorvane::archives::rarlib::RarReader;

extern "C" {

LORVANE_RAR_API void* lorvane_rar_open(struct lorvane_rar_open_data* data) {
    if (!data) return nullptr;
    // The out fields are cleared before any early return, so a caller sees zero comments and flags
    // even on failure.
    data->comment_size = 0;
    data->comment_state = 0;
    data->flags = 0;
    if (!data->archive_name || !*data->archive_name) {
        data->open_result = LORVANE_RAR_EOPEN;
        return nullptr;
    }
    try {
        int result = LORVANE_RAR_SUCCESS;
        unsigned flags = 0;
        // Open reports its result and flags through out parameters; both are copied back whether
        // or not a reader came back.
        std::unique_ptr<RarReader> reader = RarReader::Open(data->archive_name, data->open_options, result, flags);
        data->flags = flags;
        data->open_result = static_cast<unsigned>(result);
        if (!reader) return nullptr;
        // A callback given at open is installed at once, the same as calling
        // lorvane_rar_set_callback afterwards.
        if (data->callback) reader->SetCallback(data->callback, data->user_data);
        // Ownership passes to the caller as the opaque handle; lorvane_rar_close deletes it.
        return reader.release();
    } catch (const std::bad_alloc&) {
        data->open_result = LORVANE_RAR_NO_MEMORY;
    } catch (...) {
        data->open_result = LORVANE_RAR_UNKNOWN;
    }
    return nullptr;
}

LORVANE_RAR_API int lorvane_rar_close(void* handle) {
    // Deleting a null handle does nothing, so close on null still answers success.
    delete static_cast<RarReader*>(handle);
    return LORVANE_RAR_SUCCESS;
}

LORVANE_RAR_API int lorvane_rar_read_header(void* handle, struct lorvane_rar_header* header) {
    // A null handle or header is refused with BAD_ARCHIVE before reaching the reader.
    if (!handle || !header) return LORVANE_RAR_BAD_ARCHIVE;
    try {
        return static_cast<RarReader*>(handle)->ReadHeader(*header);
    } catch (const std::bad_alloc&) {
        return LORVANE_RAR_NO_MEMORY;
    } catch (...) {
        return LORVANE_RAR_UNKNOWN;
    }
}

LORVANE_RAR_API int lorvane_rar_process(void* handle, int operation, const char*, const char*) {
    if (!handle) return LORVANE_RAR_BAD_ARCHIVE;
    try {
        return static_cast<RarReader*>(handle)->Process(operation);
    } catch (const std::bad_alloc&) {
        return LORVANE_RAR_NO_MEMORY;
    } catch (...) {
        return LORVANE_RAR_UNKNOWN;
    }
}

LORVANE_RAR_API void lorvane_rar_set_callback(void* handle, lorvane_rar_callback callback, intptr_t user_data) {
    // A null handle is ignored, since there is no result to report it through.
    if (handle) static_cast<RarReader*>(handle)->SetCallback(callback, user_data);
}

}  // extern "C"
