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

// A workbook of one small sheet whose styles part carries Excel's most cell
// formats (64,000) and 40,000 cell styles with their formats.
std::string BuildStyleBloatXlsx();

}  // namespace lorvane::sheetbench
