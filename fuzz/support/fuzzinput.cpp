/*
 * Shared helpers for the fuzz targets. SplitParts cuts one input into views at the separator.
 * StoredZip builds an uncompressed ZIP image in memory from named parts, and LooksLikeZip spots
 * input that already is one. ScratchFile names a per-process file that Write overwrites and the
 * destructor deletes. The views SplitParts returns point into the caller's input, so that input
 * must outlive them.
 */
#include "fuzz/support/fuzzinput.h"

#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace lorvane::fuzzsupport {

// The result is never empty. With a maxParts of 0 or 1 the loop never runs and the whole input is
// the one part. With maxParts 2, "a", separator, "b", separator, "c" gives "a" and then "b",
// separator, "c".
std::vector<std::string_view> SplitParts(std::string_view input, size_t maxParts) {
    std::vector<std::string_view> parts;
    // One slot is always kept back for the remainder pushed after the loop.
    while (parts.size() + 1 < maxParts) {
        const size_t at = input.find(kPartSeparator);
        if (at == std::string_view::npos) break;
        parts.push_back(input.substr(0, at));
        input.remove_prefix(at + kPartSeparator.size());
    }
    // Pushed even when empty, so an input ending in the separator yields a trailing empty part.
    parts.push_back(input);
    return parts;
}

namespace {

// Little-endian, as ZIP fields are: 0x1234 becomes the bytes 0x34, 0x12.
void Put16(std::string& out, uint32_t v) {
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::string StoredZip(const std::vector<std::pair<std::string, std::string_view>>& members) {
    std::string out;
    std::string central;
    for (const auto& [name, data] : members) {
        // Taken before the local header is written, so the central entry points at that header's
        // first byte.
        const auto offset = static_cast<uint32_t>(out.size());
        const auto size = static_cast<uint32_t>(data.size());
        const auto crc = static_cast<uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
        Put32(out, 0x04034B50u);
        Put16(out, 20);  // version needed
        Put16(out, 0);   // flags
        Put16(out, 0);   // stored
        Put32(out, 0x52643EC4u);
        Put32(out, crc);
        // Both sizes are equal because stored data is kept as is.
        Put32(out, size);
        Put32(out, size);
        Put16(out, static_cast<uint32_t>(name.size()));
        Put16(out, 0);
        out += name;
        out.append(data.data(), data.size());

        // Central entries collect in their own string and are appended after the last member's
        // data.
        Put32(central, 0x02014B50u);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0x52643EC4u);
        Put32(central, crc);
        Put32(central, size);
        Put32(central, size);
        Put16(central, static_cast<uint32_t>(name.size()));
        Put16(central, 0);  // extra
        Put16(central, 0);  // comment
        Put16(central, 0);  // disk
        Put16(central, 0);  // internal attributes
        Put32(central, 0x20);
        Put32(central, offset);
        central += name;
    }
    // The directory starts right after the last member.
    const auto directoryOffset = static_cast<uint32_t>(out.size());
    out += central;
    // End record: disk numbers zero, the entry count on this disk and in total, then the
    // directory's size and offset, and a zero comment length.
    Put32(out, 0x06054B50u);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(members.size()));
    Put16(out, static_cast<uint32_t>(members.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

// Shorter input gives a shorter view, which compares unequal.
bool LooksLikeZip(std::string_view input) { return input.substr(0, 4) == std::string_view("PK\x03\x04", 4); }

// The process id keeps parallel fuzzers apart. An unset or empty TMPDIR falls back to /tmp.
// Nothing is created until Write.
ScratchFile::ScratchFile(std::string_view suffix) {
    const char* tmp = std::getenv("TMPDIR");
    path_ = std::string(tmp && *tmp ? tmp : "/tmp") + "/lorvane-fuzz-" + std::to_string(::getpid()) + "-" +
            std::string(suffix);
}

ScratchFile::~ScratchFile() { std::remove(path_.c_str()); }

// "wb" truncates the earlier content. A runtime_error is thrown when opening, writing every byte
// or closing fails; closing can fail while flushing buffered data.
void ScratchFile::Write(const uint8_t* data, size_t size) const {
    std::FILE* f = std::fopen(path_.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot write the scratch file " + path_);
    const bool ok = std::fwrite(data, 1, size, f) == size;
    if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write the scratch file " + path_);
}

}  // namespace lorvane::fuzzsupport
