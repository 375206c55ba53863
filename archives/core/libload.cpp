#include "archives/core/libload.h"

#include <dlfcn.h>

namespace lorvane::archives {

void* LoadLibrarySilently(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    void* h = ::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) ::dlerror();  // clear the pending message; failure is the answer
    return h;
}

void* GetProcAddress(void* library, const char* name) { return library ? ::dlsym(library, name) : nullptr; }

void FreeLibrary(void* library) {
    if (library) ::dlclose(library);
}

}  // namespace lorvane::archives
