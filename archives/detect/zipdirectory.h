// The search for a ZIP archive's central directory, run when an archive file
// is assigned, and what it leaves for the ZIP extractor.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "archives/core/arctypes.h"
#include "archives/core/streams.h"
#include "archives/core/zipcipher.h"

namespace lorvane::archives {

struct TZipDirectory {
    // The central directory's position; in local-header mode the first local
    // header's; -1 when an end record exists but nothing can be listed.
    int64_t start = 0;
    THeaderTypeState found;
    // Added to every stored local header offset: the length of data in front
    // of an archive whose offsets were not adjusted for it (0..file size).
    int64_t sfxOffset = 0;
    // From the ZIP64 end record when there is one, else from the end record.
    uint32_t thisDisk = 0;
    uint32_t directoryDisk = 0;
    uint64_t directorySize = 0;
    uint64_t directoryOffset = 0;
    // The records as read (enciphered ones deciphered; zero-filled when absent).
    std::array<uint8_t, 26> endRecord{};
    size_t endRecordSize = 0;
    std::array<uint8_t, 20> locator{};
    std::array<uint8_t, 56> end64{};
    std::array<uint8_t, 46> firstCentral{};
    std::array<uint8_t, 30> firstLocal{};
    // An enciphered record was met and no header key was given.
    bool enciphered = false;
};

// Looks for an end record whose comment ends the file within the last 65558
// bytes, nearest the end first, and takes the first one whose central
// directory (or declared empty directory) is there, allowing for data in
// front of the archive; without one, takes the end record signature nearest
// the end within the last 32768 bytes (in a smaller file, never at its first
// byte). When the directory is not where the end record taken says, scans
// the first four windows for a local header. Enciphered records are
// deciphered with `cipher` from `headerKey`; without a key they are marked
// and the search ends.
TZipDirectory ScanZipEnd(TStream32& stream, TZipCipher& cipher, const std::optional<TZipKeys>& headerKey);
// The same for an archive read without a header key.
TZipDirectory ScanZipEnd(TStream32& stream);

}  // namespace lorvane::archives
