#include "app/adapters/documenttext.h"

#include <exception>

#include "app/adapters/documentreader.h"
#include "app/search/convertertext.h"

namespace lorvane::app::adapters {

// A PDF's text is kept up to the bound of a document's text.
static_assert(app::search::kMaxConverterTextChars == documents::TMSWBaseDocument::kMaxTextChars);

bool ReadDocumentText(const std::string& path, app::search::DocumentKind kind, std::string& text, bool* cut,
                      size_t maxChars) {
    text.clear();
    if (cut != nullptr) *cut = false;
    try {
        const std::unique_ptr<documents::TMSWBaseDocument> reader = MakeDocumentReader(kind);
        if (!reader) return false;
        reader->MaxTextChars = maxChars;
        reader->SetFileName(path);
        reader->Execute();
        text = reader->Lines.GetAnsiText();
        if (cut != nullptr) *cut = reader->TextFull();
        return true;
    } catch (const std::exception&) {
        // An unreadable document is searched as an empty text.
    }
    text.clear();
    return false;
}

}  // namespace lorvane::app::adapters
