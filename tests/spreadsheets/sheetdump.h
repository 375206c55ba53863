// Test helpers: a workbook written out as "Sheet!A1=text" lines, and a
// reader loaded from bytes.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "spreadsheets/model/spreadsheetfile.h"

namespace lorvane::sheettest {

// Every stored cell of every sheet as "Caption!B3" -> UTF-8 text, with the
// value's type appended for the non-string ones (":dt", ":int", ...).
std::map<std::string, std::string> Dump(spreadsheets::TSpreadSheetFile& reader);

// A file of tests/data/spreadsheets, found beside this source file so the
// tests do not depend on their working folder or environment.
std::string SheetData(std::string_view name);

// Captions of the sheets, joined with "|".
std::string Captions(spreadsheets::TSpreadSheetFile& reader);

}  // namespace lorvane::sheettest
