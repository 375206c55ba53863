// Generated .xlsx files for the benchmark.
#pragma once

#include <string>

namespace lorvane::sheetbench {

// rows x 5 cells of numbers and text, the text kept as shared strings the
// way spreadsheet programs write it.
std::string BuildBigXlsx(int rows);

// rows x 10 numbers in one worksheet, as a program's export writes them,
// deflated as it is made so that the worksheet's XML is never held whole.
// Returns the size of that XML.
size_t WriteNumbersXlsx(const std::string& path, int rows);

// rows x 10 cells in one worksheet: five numbers, two or three cells of
// eight repeated words and the others of distinct text, so that the shared-string
// table holds 2.5 strings per row (2 million for 800,000 rows). Both the
// worksheet and the shared strings are deflated as they are made. Returns
// the size of the worksheet's XML.
size_t WriteSharedStringsXlsx(const std::string& path, int rows);

// A workbook of one small sheet whose styles part carries Excel's most cell
// formats (64,000) and 40,000 cell styles with their formats.
std::string BuildStyleBloatXlsx();

}  // namespace lorvane::sheetbench
