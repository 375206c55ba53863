// The Word binary reader, over the input written to a scratch file (the
// reader opens files by name): compound-file documents and plain Word 2.0
// files alike.
#include <cstddef>
#include <cstdint>
#include <exception>

#include "documents/msword/msworddocument.h"
#include "fuzz/support/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const lorvane::fuzzsupport::ScratchFile file("input.doc");
    file.Write(data, size);
    lorvane::documents::TMSWordDocument doc;
    doc.ParseItems = lorvane::documents::wpiText | lorvane::documents::wpiSummaryInformation;
    try {
        doc.LoadFromFile(file.Path());
        (void)doc.GetCodePage();
    } catch (const std::exception&) {
    }
    return 0;
}
