// FORMULA records: only the cached result is read, never the formula.
#include "spreadsheets/xls/biffstream.h"
#include "spreadsheets/xls/bifftext.h"
#include "spreadsheets/xls/msexcel.h"
#include "spreadsheets/xls/recordids.h"

namespace lorvane::spreadsheets {
namespace {

// The records that may stand between a formula and its text result.
bool IsFormulaDefinition(uint16_t type) {
    namespace rec = xls::rec;
    return type == rec::kShrFmla || type == rec::kShrFmla4 || type == rec::kArray || type == rec::kArray2 ||
           type == rec::kTable || type == rec::kTable2;
}

}  // namespace

void TMSExcel::HandleFormula(xls::BiffStream* lookAhead) {
    const xls::RecordView r = Record();
    if (RecordType == xls::rec::kFormula && Version <= TExcelVersion::evExcel2) {
        if (r.Has(0, 15)) EmitCell(0, -1, 6, TLVICellType::ictDecimal, Variant::Double(r.F64(7)));
        return;
    }
    if (!r.Has(0, 14)) return;
    const int xf = r.U16(4);
    if (r.U8(12) == 0xFF && r.U8(13) == 0xFF) {
        switch (r.U8(6)) {
            case 0:
                if (lookAhead) HandleFormulaText(*lookAhead, SpotAt(0), xf);
                break;
            case 1: EmitCell(0, xf, 0, TLVICellType::ictBoolean, Variant::Boolean(r.U8(8) == 1)); break;
            case 2: EmitCell(0, xf, 0, TLVICellType::ictUnknown, Variant::Ansi(xls::ErrorText(r.U8(8)))); break;
            default: break;  // an empty result
        }
        return;
    }
    // A percentage format does not scale a formula's result.
    const double number = r.F64(6);
    if (IsDateFormat(xf)) EmitCell(0, xf, 0, TLVICellType::ictDateTime, Variant::DateTime(DateBase + number));
    else EmitCell(0, xf, 0, TLVICellType::ictDecimal, Variant::Double(number));
}

// A text result lives in the STRING record after the formula (after the
// shared, array or table formula definition that follows a formula of those
// kinds). The stream goes back to just after the formula whatever is found:
// the records read ahead are read again by the loader, which has nothing to
// do with them.
void TMSExcel::HandleFormulaText(xls::BiffStream& stream, CellSpot spot, int xf) {
    const uint64_t back = stream.Position();
    struct Restore {
        xls::BiffStream& s;
        uint64_t at;
        ~Restore() { s.Seek(at); }
    } restore{stream, back};

    uint16_t type = 0, length = 0;
    if (!stream.ReadHeader(type, length)) return;
    if (IsFormulaDefinition(type)) {
        stream.Skip(length);
        if (!stream.ReadHeader(type, length)) return;
    }
    if (type != xls::rec::kString && type != xls::rec::kString2) return;

    if (type == xls::rec::kString && length > MaxRecordLength()) {
        // Too long to hold: the cell is there, its text is not.
        EmitCellAt(spot, xf, 0, TLVICellType::ictString, Variant::Wide(u""));
        return;
    }
    if (length > MaxRecordLength() || !stream.ReadData(RecordData.data(), length)) return;
    RecordType = type;
    RecordLength = length;
    const xls::RecordView r = Record();
    if (type == xls::rec::kString) {
        if (!r.Has(0, 2)) return;
        const bool eightBit = !((r.U8(2) & 1) && IsBiff8());
        EmitCellAt(spot, xf, 0, TLVICellType::ictString, Variant::Wide(ByteString(2, r.U16(0), eightBit)));
    } else {
        if (!r.Has(0, 1)) return;
        // BIFF2: a length byte and 8-bit text.
        EmitCellAt(spot, 0, 0, TLVICellType::ictString, Variant::Ansi(xls::ReadRawBytes(r, 1, r.U8(0))));
    }
}

}  // namespace lorvane::spreadsheets
