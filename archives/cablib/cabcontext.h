// A cabinet layer context: the caller's callbacks and error record, and the
// libmspack decompressor that reads through those callbacks.
#pragma once

#include <mspack.h>

#include <cstdint>
#include <string>

#include "archives/cablib/lorvane_cabinet.h"

namespace lorvane::archives::cablib {

struct Callbacks {
    lorvane_cab_open_fn open;
    lorvane_cab_read_fn read;
    lorvane_cab_write_fn write;
    lorvane_cab_close_fn close;
    lorvane_cab_seek_fn seek;
    void* caller;  // handed to read and write
};

class CabContext;

// libmspack's view of the callbacks, with the context they belong to.
struct LayerSystem {
    mspack_system base;
    CabContext* context;
};

class CabContext {
public:
    // Null when libmspack cannot be set up.
    static CabContext* Create(const Callbacks& callbacks, lorvane_cab_error* error);
    ~CabContext();
    CabContext(const CabContext&) = delete;
    CabContext& operator=(const CabContext&) = delete;

    const Callbacks& callbacks() const { return callbacks_; }
    mscab_decompressor* decompressor() const { return decompressor_; }

    void ClearError();
    // Fills the caller's record; answers false so that callers can return it.
    bool Fail(int oper, int type = 0);

    // The caller's handle for the file being extracted: libmspack opens its
    // output by the name kOutputName and gets this handle.
    intptr_t pendingOutput = -1;
    static constexpr const char kOutputName[] = "\x01lorvane-output";

private:
    CabContext(const Callbacks& callbacks, lorvane_cab_error* error);

    Callbacks callbacks_;
    lorvane_cab_error* error_;
    LayerSystem system_;
    mscab_decompressor* decompressor_ = nullptr;
};

}  // namespace lorvane::archives::cablib
