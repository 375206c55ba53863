// The .odt reader over content.xml (the first part of the input; the second
// becomes meta.xml), or over a whole container when the input is one.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "documents/readers/odtreader.h"
#include "fuzz/support/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string container;
    if (lorvane::fuzzsupport::LooksLikeZip(input)) {
        container.assign(input);
    } else {
        const auto parts = lorvane::fuzzsupport::SplitParts(input, 2);
        std::vector<std::pair<std::string, std::string_view>> members;
        members.emplace_back("mimetype", "application/vnd.oasis.opendocument.text");
        members.emplace_back("content.xml", parts[0]);
        if (parts.size() > 1) members.emplace_back("meta.xml", parts[1]);
        container = lorvane::fuzzsupport::StoredZip(members);
    }
    lorvane::documents::TOpenOfficeTextDocument doc;
    std::istringstream stream(container);
    try {
        doc.ParseStream(stream);
    } catch (const std::exception&) {
    }
    return 0;
}
