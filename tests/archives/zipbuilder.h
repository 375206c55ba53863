// Builds small ZIP archives in memory for tests that need one exact fault
// (data in front, records moved, ZIP64 records, enciphered headers).
// Members are stored (method 0).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/zipcipher.h"

namespace ziptest {

struct Entry {
    std::string name;
    std::string data;
    uint16_t flag = 0;
    uint32_t externalAttributes = 0x20;
};

struct Options {
    std::string prefix;            // bytes in front of the archive
    bool adjustOffsets = false;    // stored offsets count the prefix
    bool zip64 = false;            // ZIP64 end record and locator
    bool longEndRecord = false;    // 26-byte end record with a 64-bit offset
    std::string comment;           // archive comment (length field set)
    int64_t directorySizeDelta = 0;  // added to the stored directory size
    std::optional<arc::TZipKeys> headerKey;  // encipher every record ("PL")
    uint32_t dosDateTime = 0x52643EC4u;      // 2021-03-04 07:54:08
};

std::string Build(const std::vector<Entry>& entries, const Options& options = {});

void Put16(std::string& s, size_t at, uint16_t v);
void Put32(std::string& s, size_t at, uint32_t v);

}  // namespace ziptest
