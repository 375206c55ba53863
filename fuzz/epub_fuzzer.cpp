// The EPUB reader. The input's parts become the container document, the
// package document and two content documents of a stored container; an
// input that is a ZIP container already is read as it is.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "documents/readers/epubreader.h"
#include "fuzz/support/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string container;
    if (lorvane::fuzzsupport::LooksLikeZip(input)) {
        container.assign(input);
    } else {
        static const char* const kParts[] = {"META-INF/container.xml", "OEBPS/content.opf", "OEBPS/ch1.xhtml",
                                             "OEBPS/ch2.xhtml"};
        const auto parts = lorvane::fuzzsupport::SplitParts(input, std::size(kParts));
        std::vector<std::pair<std::string, std::string_view>> members;
        members.emplace_back("mimetype", "application/epub+zip");
        for (size_t i = 0; i < parts.size(); ++i) members.emplace_back(kParts[i], parts[i]);
        container = lorvane::fuzzsupport::StoredZip(members);
    }
    lorvane::documents::TLVWEPub doc;
    std::istringstream stream(container);
    try {
        doc.ParseStream(stream);
    } catch (const std::exception&) {
    }
    return 0;
}
