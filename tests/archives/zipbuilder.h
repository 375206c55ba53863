// Small stored ZIP archives for tests that need one exact fault (data in
// front, records moved, ZIP64 records, enciphered headers), written by the
// shared test writer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archives/core/zipcipher.h"
#include "tests/support/testzip.h"

namespace lorvane::ziptest {

struct Entry {
    std::string name;
    std::string data;
    uint16_t flag = 0;
    uint32_t externalAttributes = 0x20;
};

struct Options {
    std::string prefix;                           // bytes in front of the archive
    bool adjustOffsets = false;                   // stored offsets count the prefix
    bool zip64 = false;                           // ZIP64 end record and locator
    bool longEndRecord = false;                   // 26-byte end record with a 64-bit offset
    std::string comment;                          // archive comment (length field set)
    int64_t directorySizeDelta = 0;               // added to the stored directory size
    std::optional<archives::TZipKeys> headerKey;  // encipher every record ("PL")
    uint32_t dosDateTime = testzip::kDosDateTime;
};

std::string Build(const std::vector<Entry>& entries, const Options& options = {});

}  // namespace lorvane::ziptest
