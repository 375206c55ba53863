#include "archives/cablib/cabcontext.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

namespace lorvane::archives::cablib {
namespace {

// A file as libmspack holds it: a cabinet opened through the caller's open
// callback, or the output handle the caller gave for the current file.
struct LayerFile {
    CabContext* context;
    intptr_t handle;
    bool output;
};

// libmspack opens files through the system structure it was created with,
// which is the context's own. It also hands copies of that structure to its
// decompressors, which only allocate and free through them (see
// SystemAlloc), so nothing else is looked up through a copy.
CabContext* ContextOf(mspack_system* self) { return reinterpret_cast<LayerSystem*>(self)->context; }

mspack_file* SystemOpen(mspack_system* self, const char* filename, int mode) {
    CabContext* context = ContextOf(self);
    if (!context) return nullptr;
    intptr_t handle = -1;
    bool output = false;
    if (mode == MSPACK_SYS_OPEN_WRITE) {
        if (std::strcmp(filename, CabContext::kOutputName) != 0 || context->pendingOutput == -1) return nullptr;
        handle = context->pendingOutput;
        output = true;
    } else if (mode == MSPACK_SYS_OPEN_READ) {
        handle = context->callbacks().open(filename, LORVANE_CAB_O_BINARY | LORVANE_CAB_O_RDONLY, 0);
        if (handle == -1) return nullptr;
    } else {
        return nullptr;
    }
    auto* file = new (std::nothrow) LayerFile{context, handle, output};
    if (!file && !output) context->callbacks().close(handle);
    return reinterpret_cast<mspack_file*>(file);
}

void SystemClose(mspack_file* f) {
    auto* file = reinterpret_cast<LayerFile*>(f);
    if (!file) return;
    // The output handle belongs to the caller, who closes it when told the
    // file is finished.
    if (!file->output) file->context->callbacks().close(file->handle);
    delete file;
}

int SystemRead(mspack_file* f, void* buffer, int bytes) {
    auto* file = reinterpret_cast<LayerFile*>(f);
    if (!file || file->output || bytes < 0) return -1;
    const Callbacks& callbacks = file->context->callbacks();
    uint32_t n = callbacks.read(callbacks.caller, file->handle, buffer, static_cast<uint32_t>(bytes));
    if (n == static_cast<uint32_t>(-1) || n > static_cast<uint32_t>(bytes)) return -1;
    return static_cast<int>(n);
}

int SystemWrite(mspack_file* f, void* buffer, int bytes) {
    auto* file = reinterpret_cast<LayerFile*>(f);
    if (!file || !file->output || bytes < 0) return -1;
    const Callbacks& callbacks = file->context->callbacks();
    uint32_t n = callbacks.write(callbacks.caller, file->handle, buffer, static_cast<uint32_t>(bytes));
    if (n == static_cast<uint32_t>(-1) || n > static_cast<uint32_t>(bytes)) return -1;
    return static_cast<int>(n);
}

int SystemSeek(mspack_file* f, off_t offset, int mode) {
    auto* file = reinterpret_cast<LayerFile*>(f);
    if (!file || file->output) return 1;
    // The callbacks seek with 32-bit distances; a cabinet never needs more.
    if (offset < INT32_MIN || offset > INT32_MAX) return 1;
    int32_t pos = file->context->callbacks().seek(file->handle, static_cast<int32_t>(offset), mode);
    if (pos < 0) return 1;
    if (mode == MSPACK_SYS_SEEK_START && pos != offset) return 1;
    return 0;
}

off_t SystemTell(mspack_file* f) {
    auto* file = reinterpret_cast<LayerFile*>(f);
    if (!file || file->output) return 0;
    int32_t pos = file->context->callbacks().seek(file->handle, 0, MSPACK_SYS_SEEK_CUR);
    return pos < 0 ? 0 : pos;
}

// libmspack would print its warnings on the terminal; the caller learns of
// failures through the error record instead.
void SystemMessage(mspack_file*, const char*, ...) {}

// The decompressors allocate through copies of the system structure, from
// which no context can be found; libmspack's working memory therefore comes
// from the C heap rather than from the caller's allocator.
void* SystemAlloc(mspack_system*, size_t bytes) { return std::malloc(bytes); }

void SystemFree(void* ptr) { std::free(ptr); }

void SystemCopy(void* src, void* dest, size_t bytes) { std::memcpy(dest, src, bytes); }

}  // namespace

CabContext::CabContext(const Callbacks& callbacks, lorvane_cab_error* error) : callbacks_(callbacks), error_(error) {
    std::memset(&system_, 0, sizeof system_);
    system_.base.open = SystemOpen;
    system_.base.close = SystemClose;
    system_.base.read = SystemRead;
    system_.base.write = SystemWrite;
    system_.base.seek = SystemSeek;
    system_.base.tell = SystemTell;
    system_.base.message = SystemMessage;
    system_.base.alloc = SystemAlloc;
    system_.base.free = SystemFree;
    system_.base.copy = SystemCopy;
    system_.base.null_ptr = nullptr;
    system_.context = this;
}

CabContext* CabContext::Create(const Callbacks& callbacks, lorvane_cab_error* error) {
    auto* context = new (std::nothrow) CabContext(callbacks, error);
    if (!context) return nullptr;
    int selftest = MSPACK_ERR_OK;
    MSPACK_SYS_SELFTEST(selftest);
    if (selftest == MSPACK_ERR_OK) context->decompressor_ = mspack_create_cab_decompressor(&context->system_.base);
    if (!context->decompressor_) {
        context->Fail(LORVANE_CAB_ERROR_ALLOC_FAIL, selftest);
        delete context;
        return nullptr;
    }
    return context;
}

CabContext::~CabContext() {
    if (decompressor_) mspack_destroy_cab_decompressor(decompressor_);
}

void CabContext::ClearError() {
    if (error_) {
        error_->oper = LORVANE_CAB_ERROR_NONE;
        error_->type = 0;
        error_->error = 0;
    }
}

bool CabContext::Fail(int oper, int type) {
    if (error_) {
        error_->oper = oper;
        error_->type = type;
        error_->error = 1;
    }
    return false;
}

}  // namespace lorvane::archives::cablib
