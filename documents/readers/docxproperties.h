// The document properties of a .docx: docProps/core.xml and
// docProps/app.xml. Nothing reads them, so nothing here fails a load: a
// missing, damaged or odd part leaves what it would have set as it was, and
// a missing or non-numeric count gives 0.
#pragma once

#include "documents/base/summaryinfo.h"
#include "documents/zip/ziparchive.h"

namespace lorvane::documents {

void FillDocxProperties(TZipArchive& zip, TLVWordSummaryInformation& info);

}  // namespace lorvane::documents
