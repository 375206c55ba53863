// The .xlsx reader. The input's parts become the workbook, its
// relationships, the shared strings, the styles, two worksheets and the
// core properties of a stored container; an input that is a ZIP container
// already is read as it is.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "fuzz/support/fuzzinput.h"
#include "spreadsheets/xlsx/msexcelx.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string container;
    if (lorvane::fuzzsupport::LooksLikeZip(input)) {
        container.assign(input);
    } else {
        static const char* const kParts[] = {
            "xl/workbook.xml",          "xl/_rels/workbook.xml.rels", "xl/sharedStrings.xml", "xl/styles.xml",
            "xl/worksheets/sheet1.xml", "xl/worksheets/sheet2.xml",   "docProps/core.xml"};
        const auto parts = lorvane::fuzzsupport::SplitParts(input, std::size(kParts));
        std::vector<std::pair<std::string, std::string_view>> members;
        for (size_t i = 0; i < parts.size(); ++i) members.emplace_back(kParts[i], parts[i]);
        container = lorvane::fuzzsupport::StoredZip(members);
    }
    lorvane::spreadsheets::TMSExcelX book;
    std::istringstream stream(container);
    try {
        book.LoadFromStream(stream);
    } catch (const std::exception&) {
    }
    return 0;
}
