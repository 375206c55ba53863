#include "app/adapters/documentreader.h"

#include "documents/msword/msworddocument.h"
#include "documents/readers/docxreader.h"
#include "documents/readers/epubreader.h"
#include "documents/readers/odtreader.h"

namespace documents {

std::unique_ptr<TMSWBaseDocument> MakeDocumentReader(search::DocumentKind kind) {
    switch (kind) {
    case search::DocumentKind::Docx: return std::make_unique<TMSWordXDocument>();
    case search::DocumentKind::Odt: return std::make_unique<TOpenOfficeTextDocument>();
    case search::DocumentKind::Epub: return std::make_unique<TLVWEPub>();
    case search::DocumentKind::Doc: return std::make_unique<TMSWordDocument>();
    case search::DocumentKind::None: break;
    }
    return nullptr;
}

}  // namespace documents
