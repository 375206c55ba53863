// The first section of an OLE property set ("\005SummaryInformation",
// "\005DocumentSummaryInformation") handed to the document properties.
#pragma once

#include <string_view>

#include "base/summaryinfo.h"

namespace documents {

// Passes each 32-bit integer, 8-bit string and FILETIME property of the
// set's first section to `target`. Every offset and count is checked
// against the stream: a value that lies outside it is passed over and a
// damaged set simply yields fewer properties, never an error.
void ReadWordPropertySet(std::string_view stream, bool isDocumentSummary, TLVWordSummaryInformation& target);

}  // namespace documents
