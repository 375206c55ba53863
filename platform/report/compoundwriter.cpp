/*
 * Builds the whole compound file in memory with a fixed layout: the stream's bytes (or the mini
 * stream that holds them) from sector 0, then the mini FAT, one directory sector, the FAT and any
 * DIFAT sectors. The FAT size is found first, because the FAT must also cover its own sectors and
 * the DIFAT's. The header then records where each part starts. Invalid input throws before
 * anything is returned: std::length_error for oversized data, std::invalid_argument for a name
 * over 31 characters.
 */
#include "platform/report/compoundwriter.h"

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace lorvane::platform::report {
namespace {

constexpr uint32_t kSector = 512;
constexpr uint32_t kMiniSector = 64;
constexpr uint32_t kMiniCutoff = 4096;
constexpr uint32_t kFree = 0xFFFFFFFF;
constexpr uint32_t kEnd = 0xFFFFFFFE;
constexpr uint32_t kFatSect = 0xFFFFFFFD;
constexpr uint32_t kDifSect = 0xFFFFFFFC;
constexpr uint32_t kNoStream = 0xFFFFFFFF;
constexpr uint32_t kHeaderDifat = 109;
constexpr uint32_t kPerSector = kSector / 4;

void Put16(std::string& b, size_t at, uint16_t v) {
    b[at] = static_cast<char>(v & 0xFF);
    b[at + 1] = static_cast<char>(v >> 8);
}

void Put32(std::string& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// Rounds up, so a zero `a` gives zero sectors; `b` must not be zero.
uint32_t CeilDiv(uint64_t a, uint64_t b) { return static_cast<uint32_t>((a + b - 1) / b); }

void DirEntry(std::string& dir, size_t at, const std::u16string& name, uint8_t type, uint32_t child, uint32_t start,
              uint32_t size) {
    // 31 UTF-16 units plus a terminating null fill the 64-byte name field.
    if (name.size() > 31) throw std::invalid_argument("compound file: stream name too long");
    for (size_t i = 0; i < name.size(); ++i) Put16(dir, at + 2 * i, static_cast<uint16_t>(name[i]));
    // The length counts bytes including the null: "Root Entry" has 10 characters, so it is 22.
    Put16(dir, at + 64, static_cast<uint16_t>(name.empty() ? 0 : (name.size() + 1) * 2));
    dir[at + 66] = static_cast<char>(type);
    dir[at + 67] = 1;  // black
    Put32(dir, at + 68, kNoStream);
    Put32(dir, at + 72, kNoStream);
    // The root's child is entry 1, the single stream; the stream's siblings stay empty.
    Put32(dir, at + 76, child);
    Put32(dir, at + 116, start);
    Put32(dir, at + 120, size);
}

}  // namespace

std::string WriteCompoundFile(const std::u16string& streamName, const std::string& data) {
    if (data.size() > 0x7FFFFFFFu) throw std::length_error("compound file: stream too large");
    // Example: 1000 bytes is mini, giving 16 mini sectors, 1024 padded bytes and 2 data sectors.
    // That needs 1 mini FAT sector, 1 directory sector and 1 FAT sector, so the FAT starts at
    // sector 4 and the file is 6 sectors (3072 bytes) long.
    const bool mini = data.size() < kMiniCutoff;
    const uint32_t size = static_cast<uint32_t>(data.size());

    // The bytes that live in regular sectors first: the stream itself, or
    // the mini stream that holds it.
    std::string body = data;
    uint32_t miniSectors = 0;
    if (mini) {
        miniSectors = CeilDiv(size, kMiniSector);
        body.resize(static_cast<size_t>(miniSectors) * kMiniSector, '\0');
    }
    const uint32_t dataSectors = CeilDiv(body.size(), kSector);
    body.resize(static_cast<size_t>(dataSectors) * kSector, '\0');
    const uint32_t miniFatSectors = mini ? CeilDiv(static_cast<uint64_t>(miniSectors) * 4, kSector) : 0;
    const uint32_t dirSectors = 1;

    uint32_t fatSectors = 1;
    uint32_t difatSectors = 0;
    // Adding a FAT sector can add a DIFAT sector too, so the loop grows the FAT one sector at a
    // time until 128 entries per sector cover every sector. DIFAT sectors appear only past 109 FAT
    // sectors, each listing 127.
    for (;;) {
        difatSectors = fatSectors > kHeaderDifat ? CeilDiv(fatSectors - kHeaderDifat, kPerSector - 1) : 0;
        const uint64_t needed =
            static_cast<uint64_t>(dataSectors) + miniFatSectors + dirSectors + fatSectors + difatSectors;
        if (needed <= static_cast<uint64_t>(fatSectors) * kPerSector) break;
        ++fatSectors;
    }

    const uint32_t firstMiniFat = dataSectors;
    const uint32_t firstDir = firstMiniFat + miniFatSectors;
    const uint32_t firstFat = firstDir + dirSectors;
    const uint32_t firstDifat = firstFat + fatSectors;
    const uint32_t total = firstDifat + difatSectors;

    std::vector<uint32_t> fat(static_cast<size_t>(fatSectors) * kPerSector, kFree);
    // Links each sector to the next and the last one to kEnd; a count of zero writes nothing.
    const auto chain = [&fat](uint32_t first, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) fat[first + i] = i + 1 < count ? first + i + 1 : kEnd;
    };
    chain(0, dataSectors);
    chain(firstMiniFat, miniFatSectors);
    chain(firstDir, dirSectors);
    for (uint32_t i = 0; i < fatSectors; ++i) fat[firstFat + i] = kFatSect;
    for (uint32_t i = 0; i < difatSectors; ++i) fat[firstDifat + i] = kDifSect;

    // The first 512 bytes are the header, so sector s starts at 512 * (s + 1).
    std::string out(kSector + static_cast<size_t>(total) * kSector, '\0');
    // Header.
    static const unsigned char kSig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    for (size_t i = 0; i < 8; ++i) out[i] = static_cast<char>(kSig[i]);
    Put16(out, 24, 0x003E);
    Put16(out, 26, 0x0003);
    Put16(out, 28, 0xFFFE);
    Put16(out, 30, 9);
    Put16(out, 32, 6);
    Put32(out, 44, fatSectors);
    Put32(out, 48, firstDir);
    Put32(out, 56, kMiniCutoff);
    Put32(out, 60, miniFatSectors > 0 ? firstMiniFat : kEnd);
    Put32(out, 64, miniFatSectors);
    Put32(out, 68, difatSectors > 0 ? firstDifat : kEnd);
    Put32(out, 72, difatSectors);
    // The header lists at most the first 109 FAT sectors; unused slots are free.
    for (uint32_t i = 0; i < kHeaderDifat; ++i) Put32(out, 76 + 4 * i, i < fatSectors ? firstFat + i : kFree);

    const auto sectorAt = [](uint32_t s) { return kSector + static_cast<size_t>(s) * kSector; };
    out.replace(sectorAt(0), body.size(), body);
    if (mini) {
        // The mini FAT chains mini sectors 0 to n-1 as one chain; the rest of its sector is free.
        for (uint32_t i = 0; i < miniSectors; ++i) {
            Put32(out, sectorAt(firstMiniFat) + 4 * i, i + 1 < miniSectors ? i + 1 : kEnd);
        }
        for (uint32_t i = miniSectors; i < miniFatSectors * kPerSector; ++i) {
            Put32(out, sectorAt(firstMiniFat) + 4 * i, kFree);
        }
    }
    std::string dir(kSector, '\0');
    // For a mini stream the root entry owns the mini stream, which starts at sector 0. A regular
    // stream leaves the root empty.
    DirEntry(dir, 0, u"Root Entry", 5, 1, mini && miniSectors > 0 ? 0 : kEnd, mini ? miniSectors * kMiniSector : 0);
    // Empty data has no sectors at all, so its start is kEnd.
    DirEntry(dir, 128, streamName, 2, kNoStream, mini ? (miniSectors > 0 ? 0 : kEnd) : (dataSectors > 0 ? 0 : kEnd),
             size);
    // Entries 2 and 3 are unused; only their links are set to kNoStream.
    for (size_t e = 2; e < 4; ++e) {
        Put32(dir, e * 128 + 68, kNoStream);
        Put32(dir, e * 128 + 72, kNoStream);
        Put32(dir, e * 128 + 76, kNoStream);
    }
    out.replace(sectorAt(firstDir), kSector, dir);
    for (size_t i = 0; i < fat.size(); ++i) Put32(out, sectorAt(firstFat) + 4 * i, fat[i]);
    // FAT sectors past the header's 109 are listed in DIFAT sectors, each
    // ending in the next one's number.
    for (uint32_t d = 0; d < difatSectors; ++d) {
        const size_t at = sectorAt(firstDifat + d);
        for (uint32_t i = 0; i < kPerSector - 1; ++i) {
            const uint32_t f = kHeaderDifat + d * (kPerSector - 1) + i;
            Put32(out, at + 4 * i, f < fatSectors ? firstFat + f : kFree);
        }
        Put32(out, at + 4 * (kPerSector - 1), d + 1 < difatSectors ? firstDifat + d + 1 : kEnd);
    }
    return out;
}

}  // namespace lorvane::platform::report
