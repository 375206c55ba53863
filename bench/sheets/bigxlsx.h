// A generated .xlsx for the benchmark: rows x 5 cells of numbers and text,
// the text kept as shared strings the way spreadsheet programs write it.
#pragma once

#include <string>

namespace sheetbench {

std::string BuildBigXlsx(int rows);

}  // namespace sheetbench
