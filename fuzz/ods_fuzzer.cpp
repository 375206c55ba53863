// The .ods reader over content.xml (the whole input), or over a whole
// container when the input is one.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "fuzz/support/fuzzinput.h"
#include "spreadsheets/ods/odsreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string container;
    if (lorvane::fuzzsupport::LooksLikeZip(input)) {
        container.assign(input);
    } else {
        container = lorvane::fuzzsupport::StoredZip(
            {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", input}});
    }
    lorvane::spreadsheets::TLVIOpenOfficeSpreadsheet book;
    // Far below the reader's limits, so a run of repeated cells costs a
    // fuzz run little time; the bounds are the same code either way.
    book.MaxCellsPerSheet = 5000;
    book.MaxCellsPerWorkbook = 12000;
    std::istringstream stream(container);
    try {
        book.LoadFromStream(stream);
    } catch (const std::exception&) {
    }
    return 0;
}
