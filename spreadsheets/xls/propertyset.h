// The first section of an OLE property set stream ("\005SummaryInformation"
// or "\005DocumentSummaryInformation") into the document properties.
//
// Every offset and count is checked against the stream: a property that
// does not fit is passed over and a damaged set ends quietly, so the
// properties never fail the workbook.
#pragma once

#include "common/summaryinfo.h"
#include "storage/bytesource.h"

namespace sheets::xls {

// Reads 32-bit integers (VT_I4), 8-bit strings (VT_LPSTR, up to their
// terminating zero) and file times (VT_FILETIME); other types are skipped.
void ReadPropertySet(const storage::ByteSource& stream, bool documentSet, TLVISummaryInformation& into);

}  // namespace sheets::xls
