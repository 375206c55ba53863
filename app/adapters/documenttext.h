// The document text the search matches and keeps in its converted text
// file: the reader's lines in the 8-bit code page, each ending in CR LF.
#pragma once

#include <cstddef>
#include <string>

#include "app/search/formattable.h"
#include "documents/base/mswbase.h"

namespace lorvane::app::adapters {

// The text of the document at `path` read by the reader of `kind`; false
// (and an empty text) when the reader fails or the kind has none, which the
// search treats as a document without text. The text stops at `maxChars`
// characters (the readers' bound unless a test lowers it); `cut`, when
// given, tells whether it stopped there.
bool ReadDocumentText(const std::string& path, app::search::DocumentKind kind, std::string& text, bool* cut = nullptr,
                      size_t maxChars = documents::TMSWBaseDocument::kMaxTextChars);

}  // namespace lorvane::app::adapters
