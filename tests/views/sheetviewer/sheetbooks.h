// Small .xlsx workbooks written by the tests: sheets of inline-string cells.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace lorvane::sheetviewtest {

struct Sheet {
    std::string name;
    std::vector<std::pair<std::string, std::string>> cells;  // reference, text
};

std::string Xlsx(const std::vector<Sheet>& sheets);

// A plain BIFF2 .xls of one row: A1 the number 3.14159, B1 TRUE, C1 FALSE
// (Boolean cells, which LibreOffice writes as numbers), D1 the label "1E5".
std::string Biff2Row();

// An .ods whose one sheet holds `text` in every column of row 1, up to the
// widest sheet the model takes.
std::string WideOds(const std::string& text);

}  // namespace lorvane::sheetviewtest
