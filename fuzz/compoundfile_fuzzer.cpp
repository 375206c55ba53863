// The compound-file reader: header, tables, directory and every stream of
// every storage (the walk itself bounded, as a hostile directory may claim
// any shape).
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/storage/compoundfile.h"

namespace {

// Caps how many storages are taken from the stack per input, so a directory whose links repeat or
// fan out without end still ends the walk; a storage whose listing throws still counts toward the
// cap.
constexpr size_t kMaxVisits = 4096;

void Walk(const lorvane::platform::storage::CompoundFile& file) {
    // Depth-first walk with an explicit stack starting at the root, so a deep storage tree costs
    // heap rather than call depth.
    std::vector<uint32_t> pending{lorvane::platform::storage::CompoundFile::kRootId};
    size_t visits = 0;
    char buffer[700];
    while (!pending.empty() && visits < kMaxVisits) {
        const uint32_t id = pending.back();
        pending.pop_back();
        ++visits;
        std::vector<lorvane::platform::storage::DirectoryEntry> children;
        // A listing that fails drops only that storage; its siblings already on the stack are
        // still walked.
        try {
            children = file.Children(id);
        } catch (const lorvane::platform::storage::StorageError&) {
            continue;
        }
        for (const lorvane::platform::storage::DirectoryEntry& e : children) {
            if (e.isStorage) {
                pending.push_back(e.id);
                continue;
            }
            try {
                lorvane::platform::storage::Stream stream = file.OpenStream(e);
                // A read across sector ends, then the whole stream.
                stream.Seek(stream.Size() / 3);
                (void)stream.Read(buffer, sizeof buffer);
                (void)stream.ReadAll();
            } catch (const lorvane::platform::storage::StorageError&) {
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto source = std::make_shared<lorvane::platform::storage::MemorySource>(
        std::string(reinterpret_cast<const char*>(data), size));
    try {
        // Construction throws StorageError on input it rejects, and the outer handler takes it.
        const lorvane::platform::storage::CompoundFile file(source);
        Walk(file);
        // After the walk, a stream is also looked up by name rather than through a directory
        // entry.
        try {
            (void)file.OpenStream(u"WorkBook");
        } catch (const lorvane::platform::storage::StorageError&) {
        }
    } catch (const lorvane::platform::storage::StorageError&) {
    }
    return 0;
}
