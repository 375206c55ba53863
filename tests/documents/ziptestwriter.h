// A small ZIP writer for tests: builds containers in memory, including the
// malformed ones that real tools refuse to write.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ziptest {

struct Member {
    std::string name{};
    std::string data{};
    bool deflate = true;
    // Overrides for hostile or unusual members.
    std::optional<uint16_t> method{};         // the method written in both headers
    std::optional<uint32_t> crc{};            // a wrong CRC
    std::optional<uint32_t> uncompressedSize{}; // a lying size
    std::optional<std::string> rawData{};     // bytes written as the member's data
    bool dataDescriptor = false;             // local sizes and CRC 0, a descriptor after the data
    uint16_t flags = 0;
};

struct Options {
    std::string comment{};
    std::string prefix{};     // bytes before the first local header
    std::string trailer{};    // bytes after the end record
    uint16_t versionNeeded = 20;
};

std::string Build(const std::vector<Member>& members, const Options& options = {});

// Raw deflate of `data` (no zlib header).
std::string Deflate(const std::string& data);

}  // namespace ziptest
