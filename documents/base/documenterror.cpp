/*
 * Builds EDocumentError messages by putting an argument, usually a file name, into a shared error
 * text.
 */
#include "documents/base/documenterror.h"

namespace lorvane::documents {

std::string FormatErrorText(std::string_view text, std::string_view arg) {
    std::string out(text);
    const auto at = out.find("%s");
    // A text without "%s" comes back unchanged.
    if (at != std::string::npos) out.replace(at, 2, arg);
    return out;
}

}  // namespace lorvane::documents
