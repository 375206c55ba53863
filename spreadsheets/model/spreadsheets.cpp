/*
 * Holds the sheets as owned pointers, so a sheet's address stays put while others are added or
 * deleted.
 */
#include "spreadsheets/model/spreadsheets.h"

#include "platform/text/cp1252.h"

namespace lorvane::spreadsheets {

int TSpreadSheets::AddSheet() {
    auto sheet = std::make_unique<TSpreadSheet>();
    // With two sheets stored, the new caption is "Sheet3".
    sheet->Caption = platform::AnsiToWide("Sheet" + std::to_string(sheets_.size() + 1));
    sheets_.push_back(std::move(sheet));
    return Count() - 1;
}

TSpreadSheet* TSpreadSheets::GetSheet(int index) {
    if (index < 0) index = 0;
    // Clamping to 0 first means an empty list asked for index -1 still gets one new sheet back.
    if (index >= Count()) index = AddSheet();
    return sheets_[static_cast<size_t>(index)].get();
}

const TSpreadSheet* TSpreadSheets::Sheet(int index) const {
    if (index < 0 || index >= Count()) return nullptr;
    return sheets_[static_cast<size_t>(index)].get();
}

void TSpreadSheets::DeleteSheet(int index) {
    if (index < 0 || index >= Count()) return;
    sheets_.erase(sheets_.begin() + index);
}

}  // namespace lorvane::spreadsheets
