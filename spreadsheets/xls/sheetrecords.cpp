// Workbook and sheet records: the sheet list, dimensions, column widths,
// row heights, the date system and the encryption mark.
#include <string>

#include "spreadsheets/model/sheeterror.h"
#include "spreadsheets/xls/bifftext.h"
#include "spreadsheets/xls/msexcel.h"
#include "spreadsheets/xls/recordids.h"
#include "spreadsheets/xls/xlserrors.h"

namespace lorvane::spreadsheets {
namespace {

// No BIFF sheet has more than 256 columns; a range reaching further (up to
// 65535 in a damaged record) is cut there, so each record costs little.
constexpr int kLastBiffColumn = 255;

}  // namespace

void TMSExcel::HandleBoundSheet() {
    const xls::RecordView r = Record();
    if (!r.Has(0, 7)) return;
    const uint8_t cch = r.U8(6);
    const uint8_t options = r.U8(7);
    std::u16string name;
    if (UnicodeBuild()) name = xls::ReadUnicodeString(r, 8, (options & 1) ? 2u * cch : cch, options & 1);
    else name = ByteString(7, cch, !((options & 1) && IsBiff8()));
    SheetNames.AddWithTag(std::move(name), static_cast<int>(r.U32(0)));
}

void TMSExcel::HandleDimensions() {
    const xls::RecordView r = Record();
    int firstRow = 0, firstColumn = 0;
    if (IsBiff8()) {
        if (!r.Has(0, 12)) return;
        firstRow = static_cast<int32_t>(r.U32(0));
        DimRowCount = static_cast<int32_t>(r.U32(4));
        firstColumn = r.U16(8);
        DimColCount = r.U16(10);
    } else {
        if (!r.Has(0, 8)) return;
        DimRowCount = r.U16(2) + 1;
        DimColCount = r.U16(6) + 1;
    }
    HasDimensions = true;
    if (OnDimensions) OnDimensions(*this, SheetIndex, firstRow, DimRowCount, firstColumn, DimColCount);
}

// COLINFO: first and last column and a width in 1/256 characters. BIFF2
// COLWIDTH: first and last column in bytes and the width, of which only
// the whole characters (its high byte) are passed on.
void TMSExcel::HandleColumnWidths() {
    const xls::RecordView r = Record();
    int first = 0, last = 0, width = 0;
    if (RecordType == xls::rec::kColWidth2) {
        if (!r.Has(0, 4)) return;
        first = r.U8(0);
        last = r.U8(1);
        width = r.U8(3);
    } else {
        if (!r.Has(0, 6)) return;
        first = r.U16(0);
        last = r.U16(2);
        width = r.U16(4);
    }
    if (last > kLastBiffColumn) last = kLastBiffColumn;
    if (!OnColumnWidth) return;
    for (int column = first; column <= last; ++column) OnColumnWidth(*this, SheetIndex, column, width);
}

void TMSExcel::HandleRow() {
    const xls::RecordView r = Record();
    if (r.Has(0, 8) && OnRowHeight) OnRowHeight(*this, SheetIndex, r.U16(0), r.U16(6));
}

void TMSExcel::HandleDateMode() {
    const xls::RecordView r = Record();
    if (r.Has(0, 2)) DateBase = r.U16(0) == 1 ? 1462 : 0;
}

// Nothing is decrypted: once the password has been asked for, the file is
// refused.
void TMSExcel::HandleFilePass() {
    Encrypted = true;
    std::string password = Password;
    bool cont = true;
    // Asked once: with no decryption there is no answer to check, and
    // asking again would never end.
    if (OnPassword) OnPassword(*this, password, cont);
    throw ESpreadSheetError(std::string(xls::kPasswordProtected));
}

}  // namespace lorvane::spreadsheets
