// Loading a shared library at run time, as the archive layers that live in
// their own libraries are loaded.
#pragma once

#include <string>

namespace lorvane::archives {

// The library's handle, or nullptr when it cannot be loaded; nothing is
// shown to the user either way. Free it with FreeLibrary.
void* LoadLibrarySilently(const std::string& fileName);
void* GetProcAddress(void* library, const char* name);
void FreeLibrary(void* library);

}  // namespace lorvane::archives
