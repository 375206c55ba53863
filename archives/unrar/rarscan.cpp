// The RAR component's walk over the block headers of a volume.
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "archives/core/bytes.h"
#include "archives/core/errorcodes.h"
#include "archives/core/membernames.h"
#include "archives/core/paths.h"
#include "archives/unrar/unrar.h"

namespace lorvane::archives {
namespace {

constexpr uint8_t kFileBlock = 0x74;
constexpr uint8_t kCommentBlock = 0x75;
constexpr uint16_t kContinued = 0x0001;
constexpr uint16_t kLargeSizes = 0x0100;
constexpr uint16_t kUnicodeName = 0x0200;
constexpr uint16_t kSkipIfUnknown = 0x4000;
constexpr uint16_t kHasData = 0x8000;
constexpr char kRar5Marker[] = {'R', 'a', 'r', '!', 0x1A, 0x07, 0x01};
// The layer lists no more file blocks of a volume than this either; the two
// lists must stay alike.
constexpr size_t kMaxFileBlocksPerVolume = 1000000;
// A self-extracting program keeps its archive within its first megabyte.
constexpr int64_t kSfxSearchLimit = 1 << 20;

// Where the block after one of `headSize` bytes with `dataSize` bytes of
// data at `pos` starts; 0 when that is not strictly further on inside a
// file of `fileSize` bytes (a walk that could stand still or run away).
int64_t NextBlock(int64_t pos, uint16_t headSize, uint64_t dataSize, int64_t fileSize) {
    if (headSize == 0 || pos < 0 || pos >= fileSize) return 0;
    const auto room = static_cast<uint64_t>(fileSize - pos);
    if (headSize > room || dataSize > room - headSize) return 0;
    return pos + headSize + static_cast<int64_t>(dataSize);
}

bool MarkerAt(TStream32& file, int64_t pos) {
    std::array<uint8_t, 7> m{};
    file.SetPosition(pos);
    return file.ReadFully(m.data(), static_cast<int>(m.size())) == 7 && std::memcmp(m.data(), "Rar!\x1a\x07", 6) == 0;
}

int64_t FindMarker(TStream32& file, int64_t start) {
    if (MarkerAt(file, start)) return start;
    std::array<uint8_t, 2> mz{};
    file.SetPosition(0);
    if (file.ReadFully(mz.data(), 2) != 2 || mz[0] != 'M' || mz[1] != 'Z') return start;
    std::vector<uint8_t> window(static_cast<size_t>(std::min<int64_t>(file.Size(), kSfxSearchLimit)));
    file.SetPosition(0);
    const int n = file.ReadFully(window.data(), static_cast<int>(window.size()));
    for (int i = 1; i + 6 < n; ++i)
        if (std::memcmp(&window[static_cast<size_t>(i)], "Rar!\x1a\x07", 6) == 0) return i;
    return start;
}

}  // namespace

void TUnRar::ScanHeaders(const std::string& archiveName, bool firstVolume) {
    if (firstVolume) {
        totalPacked_ = 0;
        totalUnpacked_ = 0;
        fileIndex_ = 0;
        highSizes_.Clear();
    }
    const std::string keptStored = storedName_;
    const std::string keptOutput = outputPath_;

    TFileStream32 file(archiveName, fmOpenRead | fmShareDenyWrite);
    if (file.Handle() < 0) RaiseError(currentVolume_, "", "0", E_OPEN_ERROR);
    const int64_t fileSize = file.Size();

    // The first volume starts where the detection found the archive, later
    // volumes of a set at their beginning; where no marker stands there, a
    // program's first megabyte is searched as the layer searches it, so that
    // both find the same blocks.
    int64_t pos = FindMarker(file, firstVolume && ArchiveStart() > 0 ? ArchiveStart() : 0);
    std::array<uint8_t, 7> marker{};
    file.SetPosition(pos);
    const int markerRead = file.ReadFully(marker.data(), static_cast<int>(marker.size()));
    // RAR 5 headers are of another kind altogether; reading them as the
    // blocks below would find nothing and say nothing.
    if (markerRead == 7 && std::memcmp(marker.data(), kRar5Marker, sizeof kRar5Marker) == 0)
        RaiseError(currentVolume_, "", "0", E_UNSUPPORTED_ARCHIVE);
    std::array<uint8_t, 13> mainHeader{};
    const int mainRead = file.ReadFully(mainHeader.data(), static_cast<int>(mainHeader.size()));
    pos += std::max(markerRead, 0) + std::max(mainRead, 0);
    if (mainRead < 13) {
        ReportError(currentVolume_, "", "0", E_READ_ERROR);
        return;
    }

    size_t fileBlocks = 0;
    try {
        while (pos > 0 && !GetCancel() && fileBlocks < kMaxFileBlocksPerVolume) {
            std::array<uint8_t, 32> block{};
            file.SetPosition(pos);
            const int got = file.ReadFully(block.data(), static_cast<int>(block.size()));
            if (got < 7) break;
            const uint8_t type = block[2];
            const uint16_t flags = Le16(&block[3]);
            const uint16_t headSize = Le16(&block[5]);
            std::array<uint8_t, 8> high{};
            if (flags & kLargeSizes) file.ReadFully(high.data(), static_cast<int>(high.size()));
            const uint64_t packed = Le32(&block[7]) | (static_cast<uint64_t>(Le32(&high[0])) << 32);

            if (type == kCommentBlock) {
                pos = NextBlock(pos, headSize, 0, fileSize);
                continue;
            }
            if (!(flags & kHasData) || headSize == 0) break;
            if ((flags & kSkipIfUnknown) || type != kFileBlock) {
                pos = NextBlock(pos, headSize, packed, fileSize);
                continue;
            }

            // A file block: its name lies behind the fixed part and the high
            // sizes, and inside the header.
            const size_t nameAt = (flags & kLargeSizes) ? 40 : 32;
            const uint16_t nameSize = Le16(&block[26]);
            if (got < 32 || nameAt + nameSize > headSize) break;
            std::string nameField(nameSize, '\0');
            file.SetPosition(pos + static_cast<int64_t>(nameAt));
            if (file.ReadFully(nameField.data(), nameSize) != nameSize) break;
            const int64_t next = NextBlock(pos, headSize, packed, fileSize);
            ++fileBlocks;

            TRarWalkEntry entry;
            entry.highPacked = Le32(&high[0]);
            entry.highUnpacked = Le32(&high[4]);
            entry.flags = flags;
            entry.host = block[15];
            entry.crc = Le32(&block[16]);
            entry.dosTime = Le32(&block[20]);
            entry.attributes = Le32(&block[28]);
            entry.packed = packed;
            entry.unpacked = Le32(&block[11]) | (static_cast<uint64_t>(entry.highUnpacked) << 32);
            if (flags & kUnicodeName) {
                entry.nameRecord = nameField;
                storedName_ = SlashToBackslash(DecodeRarUnicodeNameUtf8(nameField, nameSize));
            } else {
                storedName_ = OemToAnsiName(nameField.substr(0, nameField.find('\0')), TranslateOemChar);
            }

            if (flags & kContinued) {
                // The layer reads a member split over volumes as one: the part
                // in this volume only brings the CRC its last part carries. A
                // part whose start lies in a volume before the first one is
                // not a member of this run.
                if (highSizes_.Count() > 0 && highSizes_.Last().ContinuesInNext()) {
                    TRarWalkEntry& open = highSizes_.Last();
                    open.crc = entry.crc;
                    open.flags = static_cast<uint16_t>((open.flags & ~0x0002) | (flags & 0x0002));
                }
            } else {
                const bool selected =
                    !entry.IsFolder() && IsMemberSelected(storedName_, FileSpec, RecurseDirs, &ExcludeSpec);
                entry.wanted = selected && !entry.IsLink();
                highSizes_.Add(entry);
                if (selected) {
                    bytesToProcess_ += static_cast<int64_t>(entry.unpacked & 0x3FFFFFFFFFFFFFFF);
                    totalUnpacked_ += static_cast<int64_t>(entry.unpacked & 0x3FFFFFFFFFFFFFFF);
                    totalPacked_ += static_cast<int64_t>(entry.packed & 0x3FFFFFFFFFFFFFFF);
                    if (entry.dosTime > newestMemberDate_) newestMemberDate_ = entry.dosTime;
                }
            }
            pos = next;
        }
    } catch (const E_RAISE&) {
        throw;
    } catch (...) {
        // A read that fails ends the walk with what it found.
    }
    storedName_ = keptStored;
    outputPath_ = keptOutput;
}

}  // namespace lorvane::archives
