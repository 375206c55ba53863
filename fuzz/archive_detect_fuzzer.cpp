// The archive type detection and the ZIP directory search over an archive
// held in memory, and the extra-field walk over the same bytes.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "archives/core/streams.h"
#include "archives/detect/registerarchive.h"
#include "archives/detect/zipdirectory.h"
#include "archives/detect/zipheaders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        arc::TRegisterArchive archive;
        arc::TMemoryStream32 stream(std::vector<uint8_t>(data, data + size));
        (void)archive.DetectArcType(&stream);
        (void)archive.ScanZipEnd(stream);
    }
    {
        arc::TMemoryStream32 stream(std::vector<uint8_t>(data, data + size));
        const arc::TZipDirectory dir = arc::ScanZipEnd(stream);
        // What the search reports must lie inside the file.
        if (dir.sfxOffset < 0 || dir.sfxOffset > static_cast<int64_t>(size)) __builtin_trap();
    }
    for (arc::TExtraMode mode : {arc::TExtraMode::emLocal, arc::TExtraMode::emCentral}) {
        arc::TZipSizeFields fields;
        fields.compressed = fields.uncompressed = fields.localOffset = 0xFFFFFFFFu;
        arc::ParseExtraFields(data, size, fields, mode);
    }
    return 0;
}
