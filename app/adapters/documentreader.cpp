#include "app/adapters/documentreader.h"

#include "documents/msword/msworddocument.h"
#include "documents/readers/docxreader.h"
#include "documents/readers/epubreader.h"
#include "documents/readers/odtreader.h"

namespace lorvane::documents {

std::unique_ptr<TMSWBaseDocument> MakeDocumentReader(app::search::DocumentKind kind) {
    switch (kind) {
        case app::search::DocumentKind::Docx: return std::make_unique<TMSWordXDocument>();
        case app::search::DocumentKind::Odt: return std::make_unique<TOpenOfficeTextDocument>();
        case app::search::DocumentKind::Epub: return std::make_unique<TLVWEPub>();
        case app::search::DocumentKind::Doc: return std::make_unique<TMSWordDocument>();
        case app::search::DocumentKind::None: break;
    }
    return nullptr;
}

}  // namespace lorvane::documents
