/*
 * Owns one handle from LoadLibrarySilently and releases it with FreeLibrary when destroyed or
 * overwritten by a move; a moved-from object holds null and reports not loaded.
 */
#include "archives/layers/sharedlibrary.h"

#include "archives/core/libload.h"

namespace lorvane::archives {

SharedLibrary::SharedLibrary(const std::string& path) : handle_(LoadLibrarySilently(path)) {}

SharedLibrary::~SharedLibrary() { FreeLibrary(handle_); }

SharedLibrary& SharedLibrary::operator=(SharedLibrary&& other) noexcept {
    if (this != &other) {
        FreeLibrary(handle_);
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

void* SharedLibrary::Symbol(const char* name) const { return GetProcAddress(handle_, name); }

}  // namespace lorvane::archives
