/*
 * Test helpers that flatten a loaded workbook into plain strings for comparison. Dump walks every
 * stored cell of every sheet, turns each value into UTF-8 text with a type suffix for non-string
 * values, and keys it by caption plus an A1-style address built by ColumnName.
 */
#include "tests/spreadsheets/sheetdump.h"

#include "platform/text/cp1252.h"
#include "spreadsheets/model/floattext.h"

namespace lorvane::sheettest {
namespace {

std::string ColumnName(int col) {
    std::string out;
    // The column name is bijective base 26: column 0 gives A, 25 gives Z, 26 gives AA, and 16383
    // gives XFD.
    for (int n = col + 1; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
    return out;
}

}  // namespace

std::map<std::string, std::string> Dump(spreadsheets::TSpreadSheetFile& reader) {
    std::map<std::string, std::string> out;
    for (int s = 0; s < reader.Sheets.Count(); ++s) {
        const spreadsheets::TSpreadSheet* sheet = reader.Sheets.GetSheet(s);
        const std::string caption = platform::WideToUtf8(sheet->Caption);
        sheet->Cells.ForEachCell([&](int col, int row, const spreadsheets::VariantView& v) {
            std::string text;
            switch (v.type) {
                case spreadsheets::VarType::WideString:
                case spreadsheets::VarType::AnsiString: text = platform::WideToUtf8(v.wide); break;
                case spreadsheets::VarType::DateTime:
                    text = spreadsheets::FloatToStrGeneral(v.number, '.') + ":dt";
                    break;
                case spreadsheets::VarType::Double:
                    text = spreadsheets::FloatToStrGeneral(v.number, '.') + ":num";
                    break;
                case spreadsheets::VarType::Integer: text = std::to_string(v.integer) + ":int"; break;
                case spreadsheets::VarType::Boolean: text = v.boolean ? "true:bool" : "false:bool"; break;
                default: text = ":other"; break;
            }
            // Two sheets with the same caption share keys, so the later sheet's cell overwrites
            // the earlier one.
            out[caption + "!" + ColumnName(col) + std::to_string(row + 1)] = text;
        });
    }
    return out;
}

std::string SheetData(std::string_view name) {
    std::string here = __FILE__;
    // If __FILE__ holds no slash, npos + 1 wraps to 0 and the whole string is erased, leaving a
    // path relative to the working folder.
    here.erase(here.find_last_of('/') + 1);
    return here + "../data/spreadsheets/" + std::string(name);
}

std::string Captions(spreadsheets::TSpreadSheetFile& reader) {
    std::string out;
    for (int s = 0; s < reader.Sheets.Count(); ++s) {
        if (s != 0) out += '|';
        out += platform::WideToUtf8(reader.Sheets.GetSheet(s)->Caption);
    }
    return out;
}

}  // namespace lorvane::sheettest
