// The numbered failures of the archive components. Each number is also the
// key of its English message, which E_RAISE carries and which an error
// handler can look up with ErrorText.
#pragma once

#include <stdexcept>
#include <string>

namespace lorvane::archives {

enum : int {
    E_BAD_FILE_HEADER = 25114,
    E_BAD_LOCAL_OFFSET = 25115,
    E_BAD_BLOCK = 25116,
    E_BROKEN_VOLUME_CHAIN = 25135,
    E_WRITE_ERROR = 25136,
    E_CLOSE_ERROR = 25138,
    E_CORRUPT_INPUT = 25140,
    E_CRC_ERROR = 25151,
    E_DISK_FULL = 25160,
    E_NOT_ACCESSIBLE = 25170,
    E_WRITE_PROTECTED = 25171,
    E_EOF_NOT_FOUND = 25172,
    E_FILE_NOT_FOUND = 25192,
    E_OPEN_ERROR = 25235,
    E_READ_ERROR = 25236,
    E_UNSUPPORTED_ARCHIVE = 25244,
    E_INVALID_FILE_NAME = 25245,
    E_MAX_VOLUMES = 25251,
    E_OUT_OF_MEMORY = 25253,
    E_NO_RAR_LIBRARY = 25260,
    E_NO_CAB_LIBRARY = 25261,
    E_EVENT_NOT_ASSIGNED = 25270,
    E_STACK_OVERFLOW = 25305,
    E_UNSUPPORTED_METHOD = 25326,
    E_USER_CANCELED = 25443,
    E_INVALID_PASSWORD = 26517,
};

// The message of a code, exactly as the components' users see it; empty for
// a number that is no error code.
const char* ErrorText(int code);

// The exception the components raise for a numbered failure; its message is
// the code's text. It never leaves a component's extraction run.
class E_RAISE : public std::runtime_error {
public:
    explicit E_RAISE(int code) : std::runtime_error(ErrorText(code)), code_(code) {}
    int Code() const { return code_; }

private:
    int code_;
};

}  // namespace lorvane::archives
