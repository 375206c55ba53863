// The RAR reading layer through its C entry points: open the input as an
// archive, walk every header and test every member, the data going to a
// capped counting sink. The layer asks for further volumes; none is given.
#include <cstddef>
#include <cstdint>

#include "archives/rarlib/lorvane_unrar.h"
#include "fuzz/support/fuzzinput.h"

namespace {

// libarchive itself is not instrumented, but its large buffers go through the
// sanitizer's allocator, which makes its decoding run at a few MB per second
// (a crafted member that claims 241 MB took 5 s here, 0.13 s without the
// sanitizers). 4 MB of output reaches every path of the layer.
constexpr uint64_t kSinkCap = 4ull << 20;
constexpr int kMaxMembers = 100000;

struct Sink {
    uint64_t written = 0;
};

int Callback(unsigned msg, intptr_t user, intptr_t, intptr_t p2) {
    auto* sink = reinterpret_cast<Sink*>(user);
    switch (msg) {
        case LORVANE_RAR_MSG_CHANGE_VOLUME: return -1;
        case LORVANE_RAR_MSG_PROCESS_DATA:
            if (p2 < 0) __builtin_trap();
            sink->written += static_cast<uint64_t>(p2);
            return sink->written > kSinkCap ? -1 : 0;
        default: return -1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const lorvane::fuzzsupport::ScratchFile file("input.rar");
    file.Write(data, size);
    Sink sink;
    lorvane_rar_open_data open{};
    open.archive_name = file.Path().c_str();
    open.open_mode = (size & 1) ? LORVANE_RAR_OM_LIST : LORVANE_RAR_OM_EXTRACT;
    open.open_options = (size & 2) ? LORVANE_RAR_OPEN_ANSI_NAMES : 0;
    open.callback = Callback;
    open.user_data = reinterpret_cast<intptr_t>(&sink);
    void* handle = lorvane_rar_open(&open);
    if (!handle) return 0;
    lorvane_rar_header header{};
    for (int i = 0; i < kMaxMembers && lorvane_rar_read_header(handle, &header) == LORVANE_RAR_SUCCESS; ++i) {
        // The name must be a terminated string of the stated length.
        if (header.file_name == nullptr) __builtin_trap();
        for (unsigned k = 0; k < header.file_name_size; ++k)
            if (header.file_name[k] == '\0') __builtin_trap();
        if (header.file_name[header.file_name_size] != '\0') __builtin_trap();
        (void)lorvane_rar_process(handle, (i & 1) ? LORVANE_RAR_SKIP : LORVANE_RAR_TEST, nullptr, nullptr);
    }
    lorvane_rar_close(handle);
    return 0;
}
