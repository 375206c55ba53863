/*
 * Maps each spreadsheet kind of the format table to a new reader with default settings, owned by
 * the caller, which loads the workbook itself.
 */
#include "app/adapters/sheetreader.h"

#include "spreadsheets/ods/odsreader.h"
#include "spreadsheets/xls/msexcel.h"
#include "spreadsheets/xlsx/msexcelx.h"

namespace lorvane::app::adapters {

std::unique_ptr<spreadsheets::TSpreadSheetFile> MakeSpreadsheetReader(app::search::SpreadsheetKind kind) {
    switch (kind) {
        case app::search::SpreadsheetKind::Xlsx: return std::make_unique<spreadsheets::TMSExcelX>();
        case app::search::SpreadsheetKind::Ods: return std::make_unique<spreadsheets::TLVIOpenOfficeSpreadsheet>();
        case app::search::SpreadsheetKind::Xls: return std::make_unique<spreadsheets::TMSExcel>();
        case app::search::SpreadsheetKind::None: break;
    }
    // With no reader, SearchSpreadsheet returns nullopt without opening the file.
    return nullptr;
}

}  // namespace lorvane::app::adapters
