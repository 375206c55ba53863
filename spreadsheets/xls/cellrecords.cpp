// Cell records: numbers, RK numbers, labels, Booleans and errors, shared
// string references and the BIFF2 cells with their own attributes.
#include <algorithm>

#include "platform/text/cp1252.h"
#include "spreadsheets/common/widereplace.h"
#include "spreadsheets/model/sheetcells.h"
#include "spreadsheets/xls/bifftext.h"
#include "spreadsheets/xls/msexcel.h"
#include "spreadsheets/xls/recordids.h"

namespace lorvane::spreadsheets {
namespace {

bool HasLineFeed(const Variant& v) { return v.WideText().find(u'\n') != std::u16string_view::npos; }

Variant WithCrLf(std::u16string_view text) {
    return Variant::Wide(WideStringReplace(text, u"\n", u"\r\n", true, true));
}

}  // namespace

// Row is the 16-bit value at byte 0 and column the one at byte 2, moved right by columnOffset for
// the cells of MULRK and MULBLANK.
TMSExcel::CellSpot TMSExcel::SpotAt(int columnOffset) const {
    const xls::RecordView r = Record();
    return {r.U16(0), r.U16(2) + columnOffset};
}

void TMSExcel::EmitCell(int columnOffset, int formatIndex, int attrOffset, TLVICellType cellType,
                        const Variant& value) {
    EmitCellAt(SpotAt(columnOffset), formatIndex, attrOffset, cellType, value);
}

// The alignment comes from record byte attrOffset when that is nonzero (BIFF2 cells), else from
// the XF at formatIndex; an unknown XF leaves code 0 and so left alignment.
void TMSExcel::EmitCellAt(CellSpot spot, int formatIndex, int attrOffset, TLVICellType cellType, const Variant& value) {
    uint8_t code = 0;
    if (attrOffset != 0) {
        code = Record().U8(static_cast<size_t>(attrOffset));
    } else if (const TXLSFormat* xf = GetXF(formatIndex)) {
        code = xf->Alignment;
    }
    TAlignment alignment = TAlignment::taLeftJustify;
    // Only the low two bits count: 3 gives right, 2 gives center, and 0 or 1 gives left.
    if ((code & 3) == 3) alignment = TAlignment::taRightJustify;
    else if (code & 2) alignment = TAlignment::taCenter;

    // Line breaks are stored as CR LF. A reused (shared) text was given
    // them once, when it was first made.
    if (cellType == TLVICellType::ictString && !value.Reused() && HasLineFeed(value)) {
        const Variant lines = WithCrLf(value.WideText());
        if (OnCellValue) OnCellValue(*this, SheetIndex, spot.row, spot.column, formatIndex, lines, alignment, cellType);
    } else if (OnCellValue) {
        OnCellValue(*this, SheetIndex, spot.row, spot.column, formatIndex, value, alignment, cellType);
    }
    // Every emitted cell, empty ones too, widens MaxRow and MaxCol, which LoadBiffFile compares
    // with the DIMENSIONS values before reporting its own extent.
    MaxRow = std::max(MaxRow, spot.row);
    MaxCol = std::max(MaxCol, spot.column);
}

// NUMBER, RK and MULRK: a date when the XF's format is one, a percentage
// shown as such (times 100), else the plain number.
void TMSExcel::EmitNumber(int columnOffset, int xf, double number) {
    // DateBase shifts the serial by the date system: 45000 stays 45000 with base 0 and becomes
    // 46462 with base 1462.
    if (IsDateFormat(xf)) {
        EmitCell(columnOffset, xf, 0, TLVICellType::ictDateTime, Variant::DateTime(DateBase + number));
        return;
    }
    // For example, 0.25 is passed on as 25.
    if (IsPercentFormat(xf)) number *= 100;
    EmitCell(columnOffset, xf, 0, TLVICellType::ictDecimal, Variant::Double(number));
}

void TMSExcel::EmitBoolErr(CellSpot spot, int formatIndex, int attrOffset, uint8_t value, uint8_t isError) {
    // An error code goes out as its text, such as 7 as "#DIV/0!", with cell type ictUnknown.
    if (isError == 0) EmitCellAt(spot, formatIndex, attrOffset, TLVICellType::ictBoolean, Variant::Boolean(value != 0));
    else EmitCellAt(spot, formatIndex, attrOffset, TLVICellType::ictUnknown, Variant::Ansi(xls::ErrorText(value)));
}

// BIFF2 cells carry three attribute bytes at 4; the third holds the
// alignment.
void TMSExcel::HandleBiff2Cell() {
    const xls::RecordView r = Record();
    switch (RecordType) {
        case xls::rec::kInteger2:
            // 9 bytes cover the 16-bit value at 7. The -1 format index is never looked up, because
            // attrOffset 6 supplies the alignment.
            if (r.Has(0, 9)) EmitCell(0, -1, 6, TLVICellType::ictInteger, Variant::Integer(r.U16(7)));
            break;
        case xls::rec::kNumber2:
            if (r.Has(0, 15)) EmitCell(0, -1, 6, TLVICellType::ictDecimal, Variant::Double(r.F64(7)));
            break;
        case xls::rec::kLabel2:
            // The top two bits of attribute byte 5 serve as the format index (0 to 3). The length
            // byte at 7 counts the text from 8, clipped to the record.
            if (r.Has(0, 8))
                EmitCell(0, r.U8(5) >> 6, 6, TLVICellType::ictString, Variant::Ansi(xls::ReadRawBytes(r, 8, r.U8(7))));
            break;
        case xls::rec::kBoolErr2:
            if (r.Has(0, 9)) EmitBoolErr(SpotAt(0), r.U16(4), 6, r.U8(7), r.U8(8));
            break;
        default: break;
    }
}

void TMSExcel::HandleNumber() {
    const xls::RecordView r = Record();
    if (r.Has(0, 14)) EmitNumber(0, r.U16(4), r.F64(6));
}

void TMSExcel::HandleRK() {
    const xls::RecordView r = Record();
    if (r.Has(0, 10)) EmitNumber(0, r.U16(4), xls::DecodeRK(r.U32(6)));
}

void TMSExcel::HandleMulRK() {
    const xls::RecordView r = Record();
    if (!r.Has(0, 6)) return;
    // Each cell takes 6 bytes: an XF at 4 + 6i and an RK at 6 + 6i. A length of 18 gives 2 cells
    // reading bytes 4 to 15.
    const size_t n = (r.length - 6) / 6;
    for (size_t i = 0; i < n; ++i) EmitNumber(static_cast<int>(i), r.U16(4 + 6 * i), xls::DecodeRK(r.U32(6 + 6 * i)));
}

void TMSExcel::HandleLabel() {
    const xls::RecordView r = Record();
    // Before BIFF8 there is no option byte: an empty label is 8 bytes.
    if (!r.Has(0, 8)) return;
    const uint16_t length = r.U16(6);
    const uint8_t options = r.U8(8);
    std::u16string text;
    // With bit 0 of the option byte set, length counts 16-bit characters from 9, so 3 reads 6
    // bytes. The other branch starts at 8, where ReadByteString skips a zero option byte.
    if (UnicodeBuild()) text = xls::ReadUnicodeString(r, 9, (options & 1) ? 2u * length : length, options & 1);
    else text = ByteString(8, length, !((options & 1) && IsBiff8()));
    EmitCell(0, r.U16(4), 0, TLVICellType::ictString, Variant::Wide(std::move(text)));
}

void TMSExcel::HandleLabelSST() {
    const xls::RecordView r = Record();
    if (r.Has(0, 10)) EmitCell(0, r.U16(4), 0, TLVICellType::ictString, SharedStringValue(r.U32(6)));
}

const Variant& TMSExcel::SharedStringValue(uint32_t index) {
    static const Variant kEmptyText = Variant::Wide(u"");
    // An index past the shared string table gives one static empty text.
    if (index >= static_cast<uint32_t>(SharedStrings.Count())) return kEmptyText;
    Variant& value = sharedValues_[index];
    // A null entry marks an index not built yet. References into an unordered_map stay valid as
    // other entries are added.
    if (value.IsNull()) {
        const std::u16string text = SharedStrings.Get(static_cast<int>(index));
        value = text.find(u'\n') != std::u16string::npos ? WithCrLf(text) : Variant::Wide(text);
        // MarkReused tells EmitCellAt the CR LF change is already made, so a string used in many
        // cells is converted once.
        value.MarkReused(index);
    }
    return value;
}

// Blank cells carry no value; they become cells only when asked for, and
// the model keeps no empty value.
void TMSExcel::HandleBlank() {
    if (!LoadNULLs) return;
    const xls::RecordView r = Record();
    if (RecordType == xls::rec::kBlank2) {
        // BIFF2 blanks take their alignment from attribute byte 6.
        if (r.Has(0, 7)) EmitCell(0, -1, 6, TLVICellType::ictEmpty, Variant::Empty());
        return;
    }
    if (!r.Has(0, 6)) return;
    // One 16-bit XF per column from byte 4: a length of 12 gives 3 cells with XFs at 4, 6 and 8.
    const size_t n = (r.length - 6) / 2;
    for (size_t i = 0; i < n; ++i)
        EmitCell(static_cast<int>(i), r.U16(4 + 2 * i), 0, TLVICellType::ictEmpty, Variant::Empty());
}

}  // namespace lorvane::spreadsheets
