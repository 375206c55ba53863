// The document text the search matches and keeps in its converted text
// file: the reader's lines in the 8-bit code page, each ending in CR LF.
#pragma once

#include <cstddef>
#include <string>

#include "app/search/formattable.h"
#include "app/search/searchservices.h"
#include "documents/base/mswbase.h"

namespace lorvane::app::adapters {

// The text of the document at `path` read by the reader of `kind`; false
// (and an empty text) when the reader fails or the kind has none, which the
// search treats as a document without text. The text stops at `maxChars`
// characters (the readers' bound unless a test lowers it); `stop`, when
// given, tells whether it stopped there, or where a part of the container
// over its size bound ended the reading (the text before it is kept).
bool ReadDocumentText(const std::string& path, app::search::DocumentKind kind, std::string& text,
                      app::search::BoundStop* stop = nullptr,
                      size_t maxChars = documents::TMSWBaseDocument::kMaxTextChars);
// The same with a reader of the caller's (tests lower its bounds).
bool ReadDocumentText(documents::TMSWBaseDocument& reader, const std::string& path, std::string& text,
                      app::search::BoundStop* stop = nullptr,
                      size_t maxChars = documents::TMSWBaseDocument::kMaxTextChars);

}  // namespace lorvane::app::adapters
