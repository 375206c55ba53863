/*
 * Translates the RAR layer's result codes into the component's error codes. ExtractFiles passes
 * the result to RaiseError when opening fails, and ProcessFile and the member loop pass it to
 * ReportError.
 */
#include "archives/core/errorcodes.h"
#include "archives/unrar/unrar.h"

namespace lorvane::archives {

int TUnRar::MapRarError(int code) {
    switch (code) {
        case LORVANE_RAR_END_ARCHIVE: return E_EOF_NOT_FOUND;
        case LORVANE_RAR_NO_MEMORY: return E_OUT_OF_MEMORY;
        case LORVANE_RAR_BAD_DATA: return E_BAD_BLOCK;
        // A damaged archive and an unknown format are both reported as unsupported.
        case LORVANE_RAR_BAD_ARCHIVE:
        case LORVANE_RAR_UNKNOWN_FORMAT: return E_UNSUPPORTED_ARCHIVE;
        case LORVANE_RAR_EOPEN: return E_OPEN_ERROR;
        case LORVANE_RAR_ECREATE:
        case LORVANE_RAR_EWRITE: return E_WRITE_ERROR;
        case LORVANE_RAR_ECLOSE: return E_CLOSE_ERROR;
        case LORVANE_RAR_EREAD: return E_READ_ERROR;
        case LORVANE_RAR_UNKNOWN: return E_BROKEN_VOLUME_CHAIN;
        case LORVANE_RAR_MISSING_PASSWORD: return E_INVALID_PASSWORD;
        // Unlisted codes, success among them, give 0.
        default: return 0;
    }
}

}  // namespace lorvane::archives
