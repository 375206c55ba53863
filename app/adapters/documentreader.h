// The reader of each document kind of the format table. The search and the
// file viewer both take their readers from here.
#pragma once

#include <memory>

#include "app/search/formattable.h"
#include "documents/base/mswbase.h"

namespace lorvane::app::adapters {

// A new reader with default settings; nullptr for DocumentKind::None (a
// file of no document format has no reader).
std::unique_ptr<documents::TMSWBaseDocument> MakeDocumentReader(app::search::DocumentKind kind);

}  // namespace lorvane::app::adapters
