#include "app/adapters/documenttext.h"

#include <exception>

#include "app/adapters/documentreader.h"
#include "app/adapters/sizebound.h"
#include "app/search/convertertext.h"

namespace lorvane::app::adapters {

// A PDF's text is kept up to the bound of a document's text.
static_assert(app::search::kMaxConverterTextChars == documents::TMSWBaseDocument::kMaxTextChars);

bool ReadDocumentText(const std::string& path, app::search::DocumentKind kind, std::string& text,
                      app::search::BoundStop* stop, size_t maxChars) {
    text.clear();
    if (stop != nullptr) *stop = app::search::BoundStop::None;
    const std::unique_ptr<documents::TMSWBaseDocument> reader = MakeDocumentReader(kind);
    if (!reader) return false;
    return ReadDocumentText(*reader, path, text, stop, maxChars);
}

bool ReadDocumentText(documents::TMSWBaseDocument& reader, const std::string& path, std::string& text,
                      app::search::BoundStop* stop, size_t maxChars) {
    using app::search::BoundStop;
    text.clear();
    if (stop != nullptr) *stop = BoundStop::None;
    try {
        reader.MaxTextChars = maxChars;
        reader.SetFileName(path);
        // The lines read before a part's bound stay with the reader.
        const bool atBound = EndsAtSizeBound([&] { reader.Execute(); });
        text = reader.Lines.GetAnsiText();
        if (stop != nullptr && (atBound || reader.TextFull()))
            *stop = text.find_first_not_of("\r\n") != std::string::npos ? BoundStop::AfterText : BoundStop::BeforeText;
        return true;
    } catch (const std::exception&) {
        // An unreadable document is searched as an empty text.
    }
    text.clear();
    return false;
}

}  // namespace lorvane::app::adapters
