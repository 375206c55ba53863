/*
 * Maps each component error code to a fixed English message.
 */
#include "archives/core/errorcodes.h"

namespace lorvane::archives {

// The pointer returned is to a string literal, so it stays valid for the life of the program and
// must not be freed.
const char* ErrorText(int code) {
    switch (code) {
        case E_BAD_FILE_HEADER: return "Bad file header";
        case E_BAD_LOCAL_OFFSET: return "Bad offset to local header";
        case E_BAD_BLOCK: return "Bad block";
        case E_BROKEN_VOLUME_CHAIN: return "Broken multi-volume chain";
        case E_WRITE_ERROR: return "Error writing to file";
        case E_CLOSE_ERROR: return "Error closing file";
        case E_CORRUPT_INPUT: return "Corrupt input";
        case E_CRC_ERROR: return "File fails CRC check";
        case E_DISK_FULL: return "Disk full";
        // E_NOT_ACCESSIBLE is the code CheckDrive reports, with the folder as file name, when a
        // folder cannot be reached and no retry is asked for.
        case E_NOT_ACCESSIBLE: return "is not accessible";
        case E_WRITE_PROTECTED: return "disk is write protected";
        case E_EOF_NOT_FOUND: return "EOF not found";
        case E_FILE_NOT_FOUND: return "File not found";
        case E_OPEN_ERROR: return "Error opening file";
        case E_READ_ERROR: return "Error reading file or unexpected end of file";
        case E_UNSUPPORTED_ARCHIVE: return "Invalid or unsupported archive type for this operation";
        case E_INVALID_FILE_NAME: return "Invalid file name";
        case E_MAX_VOLUMES: return "Maximum volumes 999";
        case E_OUT_OF_MEMORY: return "Out of memory";
        case E_NO_RAR_LIBRARY: return "Unrar?.dll not found";
        case E_NO_CAB_LIBRARY: return "Cabinet.dll not found";
        case E_EVENT_NOT_ASSIGNED: return "Required event not assigned";
        case E_STACK_OVERFLOW: return "Stack overflow";
        case E_UNSUPPORTED_METHOD: return "Unsupported compression method";
        // The drive check also reports this code when its not-ready handler leaves cancel set.
        case E_USER_CANCELED: return "User canceled";
        case E_INVALID_PASSWORD: return "Invalid password";
        // Any code not listed here, including 0, gets an empty text.
        default: return "";
    }
}

}  // namespace lorvane::archives
