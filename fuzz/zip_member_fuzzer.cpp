// The ZIP member reader under the document readers: the directory, every
// member's data by index and by name.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

#include "documents/zip/ziparchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    lorvane::documents::TZipArchive zip;
    try {
        zip.LoadFromBytes(std::string(reinterpret_cast<const char*>(data), size));
    } catch (const std::exception&) {
        return 0;
    }
    for (int i = 0; i < zip.Count(); ++i) {
        try {
            const std::string bytes = zip.GetData(i);
            (void)lorvane::documents::ZipCrc32(bytes);
        } catch (const std::exception&) {
        }
        try {
            (void)zip.GetDataByName(zip.Files()[static_cast<size_t>(i)].FileName);
        } catch (const std::exception&) {
        }
    }
    try {
        (void)zip.GetData(zip.Count());
    } catch (const std::exception&) {
    }
    return 0;
}
