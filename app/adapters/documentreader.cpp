/*
 * Maps each document kind of the format table to a new reader with default settings, which the
 * caller owns and runs.
 */
#include "app/adapters/documentreader.h"

#include "documents/msword/msworddocument.h"
#include "documents/readers/docxreader.h"
#include "documents/readers/epubreader.h"
#include "documents/readers/odtreader.h"

namespace lorvane::app::adapters {

std::unique_ptr<documents::TMSWBaseDocument> MakeDocumentReader(search::DocumentKind kind) {
    switch (kind) {
        case search::DocumentKind::Docx: return std::make_unique<documents::TMSWordXDocument>();
        case search::DocumentKind::Odt: return std::make_unique<documents::TOpenOfficeTextDocument>();
        case search::DocumentKind::Epub: return std::make_unique<documents::TLVWEPub>();
        case search::DocumentKind::Doc: return std::make_unique<documents::TMSWordDocument>();
        case search::DocumentKind::None: break;
    }
    // Reached for DocumentKind::None, or for a value outside the enumerators; ReadDocumentText
    // then returns false with an empty text.
    return nullptr;
}

}  // namespace lorvane::app::adapters
