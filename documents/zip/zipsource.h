// Random-access byte sources under the ZIP member reader: member data is
// read on demand by (offset, size), so a container is never held in memory
// whole. Offsets and sizes are 64-bit.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

namespace lorvane::documents {

class ZipSource {
public:
    virtual ~ZipSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads exactly `count` bytes at `offset`; false when they are not all
    // there (nothing is promised about `buffer` then).
    virtual bool ReadAt(uint64_t offset, char* buffer, size_t count) = 0;
};

// A seekable stream from its position at construction to its end. The
// stream must outlive the source.
std::unique_ptr<ZipSource> MakeStreamSource(std::istream& stream);
// An open file (closed when the source goes); nullptr when it cannot be
// opened.
std::unique_ptr<ZipSource> MakeFileSource(const std::string& path);
std::unique_ptr<ZipSource> MakeMemorySource(std::string bytes);

}  // namespace lorvane::documents
