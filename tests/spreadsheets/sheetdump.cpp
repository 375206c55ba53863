#include "tests/spreadsheets/sheetdump.h"

#include "platform/text/cp1252.h"
#include "spreadsheets/model/floattext.h"

namespace sheettest {
namespace {

std::string ColumnName(int col) {
    std::string out;
    for (int n = col + 1; n > 0; n = (n - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (n - 1) % 26));
    return out;
}

}  // namespace

std::map<std::string, std::string> Dump(sheets::TSpreadSheetFile& reader) {
    std::map<std::string, std::string> out;
    for (int s = 0; s < reader.Sheets.Count(); ++s) {
        const sheets::TSpreadSheet* sheet = reader.Sheets.GetSheet(s);
        const std::string caption = platform::WideToUtf8(sheet->Caption);
        sheet->Cells.ForEachCell([&](int col, int row, const sheets::VariantView& v) {
            std::string text;
            switch (v.type) {
                case sheets::VarType::WideString:
                case sheets::VarType::AnsiString:
                    text = platform::WideToUtf8(v.wide);
                    break;
                case sheets::VarType::DateTime:
                    text = sheets::FloatToStrGeneral(v.number, '.') + ":dt";
                    break;
                case sheets::VarType::Double:
                    text = sheets::FloatToStrGeneral(v.number, '.') + ":num";
                    break;
                case sheets::VarType::Integer:
                    text = std::to_string(v.integer) + ":int";
                    break;
                case sheets::VarType::Boolean:
                    text = v.boolean ? "true:bool" : "false:bool";
                    break;
                default:
                    text = ":other";
                    break;
            }
            out[caption + "!" + ColumnName(col) + std::to_string(row + 1)] = text;
        });
    }
    return out;
}

std::string SheetData(std::string_view name) {
    std::string here = __FILE__;
    here.erase(here.find_last_of('/') + 1);
    return here + "../data/spreadsheets/" + std::string(name);
}

std::string Captions(sheets::TSpreadSheetFile& reader) {
    std::string out;
    for (int s = 0; s < reader.Sheets.Count(); ++s)
        out += (s ? "|" : "") + platform::WideToUtf8(reader.Sheets.GetSheet(s)->Caption);
    return out;
}

}  // namespace sheettest
