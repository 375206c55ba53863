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
        lorvane::archives::TRegisterArchive archive;
        lorvane::archives::TMemoryStream32 stream(std::vector<uint8_t>(data, data + size));
        (void)archive.DetectArcType(&stream);
        (void)archive.ScanZipEnd(stream);
    }
    {
        lorvane::archives::TMemoryStream32 stream(std::vector<uint8_t>(data, data + size));
        const lorvane::archives::TZipDirectory dir = lorvane::archives::ScanZipEnd(stream);
        // What the search reports must lie inside the file.
        if (dir.sfxOffset < 0 || dir.sfxOffset > static_cast<int64_t>(size)) __builtin_trap();
    }
    for (lorvane::archives::TExtraMode mode :
         {lorvane::archives::TExtraMode::emLocal, lorvane::archives::TExtraMode::emCentral}) {
        lorvane::archives::TZipSizeFields fields;
        fields.compressed = fields.uncompressed = fields.localOffset = 0xFFFFFFFFu;
        lorvane::archives::ParseExtraFields(data, size, fields, mode);
    }
    return 0;
}
