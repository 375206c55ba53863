#include "app/adapters/sheetreader.h"

#include "spreadsheets/ods/odsreader.h"
#include "spreadsheets/xls/msexcel.h"
#include "spreadsheets/xlsx/msexcelx.h"

namespace sheetsearch {

std::unique_ptr<sheets::TSpreadSheetFile> MakeSpreadsheetReader(search::SpreadsheetKind kind) {
    switch (kind) {
    case search::SpreadsheetKind::Xlsx: return std::make_unique<sheets::TMSExcelX>();
    case search::SpreadsheetKind::Ods: return std::make_unique<sheets::TLVIOpenOfficeSpreadsheet>();
    case search::SpreadsheetKind::Xls: return std::make_unique<sheets::TMSExcel>();
    case search::SpreadsheetKind::None: break;
    }
    return nullptr;
}

}  // namespace sheetsearch
