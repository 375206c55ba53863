#include "app/adapters/documenttext.h"

#include <exception>

#include "app/adapters/documentreader.h"

namespace lorvane::app::documentsearch {

bool ReadDocumentText(const std::string& path, app::search::DocumentKind kind, std::string& text) {
    text.clear();
    try {
        const std::unique_ptr<documents::TMSWBaseDocument> reader = MakeDocumentReader(kind);
        if (!reader) return false;
        reader->SetFileName(path);
        reader->Execute();
        text = reader->Lines.GetAnsiText();
        return true;
    } catch (const std::exception&) {
        // An unreadable document is searched as an empty text.
    }
    text.clear();
    return false;
}

}  // namespace lorvane::app::documentsearch
