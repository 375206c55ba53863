// The reader of each spreadsheet kind of the format table. The search and
// the spreadsheet viewer both take their readers from here.
#pragma once

#include <memory>

#include "app/search/formattable.h"
#include "spreadsheets/model/spreadsheetfile.h"

namespace lorvane::app::adapters {

// A new reader with default settings; nullptr for SpreadsheetKind::None.
std::unique_ptr<spreadsheets::TSpreadSheetFile> MakeSpreadsheetReader(app::search::SpreadsheetKind kind);

}  // namespace lorvane::app::adapters
