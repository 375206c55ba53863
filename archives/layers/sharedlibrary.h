// A dynamic library loaded without any message to the user and freed when
// the object goes.
#pragma once

#include <cstring>
#include <string>

namespace lorvane::archives {

class SharedLibrary {
public:
    SharedLibrary() = default;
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

// A symbol as a function pointer (null when missing). The loader hands out
// object pointers; copying the bits is the conversion POSIX guarantees.
template <typename Fn>
Fn SymbolAs(const SharedLibrary& library, const char* name) {
    static_assert(sizeof(Fn) == sizeof(void*));
    void* symbol = library.Symbol(name);
    Fn fn;
    std::memcpy(&fn, &symbol, sizeof fn);
    return fn;
}

}  // namespace lorvane::archives
