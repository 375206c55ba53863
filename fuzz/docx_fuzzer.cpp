// The .docx reader. The input's parts (see SplitParts) become the main
// document, the notes, the first header and footer and the two property
// parts of a stored container, so the fuzzer works on the XML itself; an
// input that is a ZIP container already is read as it is.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <sstream>
#include <string>

#include "documents/readers/docxreader.h"
#include "fuzz/support/fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::string container;
    if (lorvane::fuzzsupport::LooksLikeZip(input)) {
        container.assign(input);
    } else {
        static const char* const kParts[] = {"word/document.xml", "word/footnotes.xml", "word/endnotes.xml",
                                             "word/header1.xml",  "word/footer1.xml",   "docProps/core.xml",
                                             "docProps/app.xml"};
        const auto parts = lorvane::fuzzsupport::SplitParts(input, std::size(kParts));
        std::vector<std::pair<std::string, std::string_view>> members;
        for (size_t i = 0; i < parts.size(); ++i) members.emplace_back(kParts[i], parts[i]);
        container = lorvane::fuzzsupport::StoredZip(members);
    }
    lorvane::documents::TMSWordXDocument doc;
    std::istringstream stream(container);
    try {
        doc.ParseStream(stream);
    } catch (const std::exception&) {
    }
    return 0;
}
