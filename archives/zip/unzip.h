// The ZIP extractor. It lists the members through the central directory
// (or, when only local headers were found, by walking them), selects them
// with FileSpec, and writes each one below ExtractDir: stored, shrunk (1),
// reduced (2-5), imploded (6), deflated (8, through zlib) or Deflate64 (9),
// deciphered with the traditional PKWARE cipher when encrypted. Other
// methods, AES and strong encryption are reported as unsupported (25326) and
// leave no file. A member that reaches into another's data is refused, and
// so is one read from its local header alone whose sizes follow its data
// where no data descriptor proves its end. Where the walk over local
// headers ends before the directory or the end of the file, the rest of the
// archive is told as passed over.
//
// Every decoder stops at the member's stated size or at the end of its
// compressed data, and the CRC test decides whether the member is damaged.
// A damaged archive shows at most one message box per run.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "archives/component/customdclass.h"
#include "archives/component/diskspann.h"
#include "archives/component/headerlist.h"
#include "archives/detect/zipheaders.h"
#include "archives/zip/memberspans.h"
#include "archives/zip/trailingsizes.h"

namespace lorvane::archives {

class TUnZip : public TUnBase {
public:
    TUnZip();
    ~TUnZip() override;

protected:
    void ExtractArchive(std::unique_ptr<TStream32>& archiveStream) override;
    bool CheckPassword(std::array<uint8_t, 24>& header) override;

private:
    // The local header of the member at hand, as read and (when enciphered)
    // deciphered, with the sizes its extra field gives.
    struct TLocalHeader {
        uint16_t flag = 0;
        uint16_t method = 0;
        uint32_t dosDateTime = 0;
        uint32_t crc = 0;
        TZipSizeFields sizes;
        uint16_t nameLength = 0;
        uint16_t extraLength = 0;
        bool zip64Field = false;  // the extra field holds a ZIP64 block
        std::string name;         // the raw name bytes (at most 255)
    };

    // Listing.
    size_t ReadCentralDirectory(TStream32& stream);
    size_t ScanLocalHeaders(TStream32& stream);
    int64_t ResyncLocalHeader(TStream32& stream, int64_t position);
    // Reads the local header at `position`; false when none is there.
    bool ReadLocalHeader(TStream32& stream, int64_t position, TLocalHeader& header);
    std::string StoredNameOf(const std::string& raw, uint16_t flag) const;
    // Whether the header leaves the member's sizes to a record after its
    // data (flag bit 3, sizes 0): its end is not known from the header.
    static bool SizesFollowData(const TLocalHeader& header);
    // Whether a local header or a record of the directory begins at `position`.
    static bool RecordAt(TStream32& stream, int64_t position);
    // Tells why the walk found no member at `position` (the file being
    // `size` bytes), unless the directory begins there.
    void TellWalkEnd(TStream32& stream, int64_t position, int64_t size);
    void CountListed(uint32_t dosDateTime, uint16_t flag, uint64_t compressed, uint64_t uncompressed);

    // Extraction.
    void ExtractEntries(std::unique_ptr<TStream32>& archiveStream, bool centralMode);
    bool SwitchToDisk(std::unique_ptr<TStream32>& archiveStream, uint32_t disk, size_t index);
    void ExtractMember(std::unique_ptr<TStream32>& archiveStream, uint32_t attributes, bool isFolder,
                       uint32_t centralCrc, uint64_t centralCompressed, bool centralMode);
    // Whether DecodeMember has a decoder for the member at hand.
    bool Decodable() const;
    void DecodeMember(std::unique_ptr<TStream32>& archiveStream);
    void InflateMember(TStream32& input);
    bool NextVolumeForData(std::unique_ptr<TStream32>& archiveStream);
    // Counts written member bytes and reports progress.
    void CountOutput(size_t n);

    TDiskSpannObj diskSpann_;
    TUnBaseHeaderObj list_;
    TMemberSpans spans_;
    // In local-header mode, for each listed member whose sizes follow its
    // data, what the walk found after the data; nullopt where the local
    // header gives the sizes.
    std::vector<std::optional<TTrailingSizes>> trailing_;
    TLocalHeader local_;
    std::unique_ptr<TStream32> output_;
    int64_t resyncShift_ = 0;
    int currentVolumeNumber_ = 0;
    int lastVolume_ = 0;
    bool messageShown_ = false;
    // The decoder of the member at hand gave up on its data.
    bool decodeFailed_ = false;
};

}  // namespace lorvane::archives
