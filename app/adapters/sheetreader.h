// The reader of each spreadsheet kind of the format table. The search and
// the spreadsheet viewer both take their readers from here.
#pragma once

#include <memory>

#include "app/search/formattable.h"
#include "spreadsheets/model/spreadsheetfile.h"

namespace sheetsearch {

// A new reader with default settings; nullptr for SpreadsheetKind::None.
std::unique_ptr<sheets::TSpreadSheetFile> MakeSpreadsheetReader(search::SpreadsheetKind kind);

}  // namespace sheetsearch
