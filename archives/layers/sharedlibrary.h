// A dynamic library opened with dlopen and closed when the object goes.
#pragma once

#include <cstring>
#include <string>

namespace arc {

class SharedLibrary {
public:
    SharedLibrary() = default;
    // Binds every symbol at once, so a library that lacks one of them fails
    // to load here rather than in the middle of an extraction.
    explicit SharedLibrary(const std::string& path);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    SharedLibrary(SharedLibrary&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    SharedLibrary& operator=(SharedLibrary&& other) noexcept;

    bool IsLoaded() const { return handle_ != nullptr; }
    // Null when the library lacks the symbol.
    void* Symbol(const char* name) const;

private:
    void* handle_ = nullptr;
};

// A symbol as a function pointer (null when missing). dlsym hands out object
// pointers; copying the bits is the conversion POSIX guarantees to work.
template <typename Fn>
Fn SymbolAs(const SharedLibrary& library, const char* name) {
    static_assert(sizeof(Fn) == sizeof(void*));
    void* symbol = library.Symbol(name);
    Fn fn;
    std::memcpy(&fn, &symbol, sizeof fn);
    return fn;
}

// The folder of the running program, ending in '/'; empty when the system
// cannot tell.
std::string ProgramFolder();

}  // namespace arc
