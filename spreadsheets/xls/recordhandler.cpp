// Which record goes where. A record too short for its fixed fields is
// still "handled" (its type is known) but has no effect.
#include "spreadsheets/xls/msexcel.h"
#include "spreadsheets/xls/recordids.h"

namespace lorvane::spreadsheets {

// Returns true for every record type named here, even when its handler ignores the record or finds
// it too short, so a recognised record is never left to the caller; lookAhead is the stream the
// records come from.
bool TMSExcel::HandleRecord(xls::BiffStream* lookAhead) {
    namespace rec = xls::rec;
    switch (RecordType) {
        case rec::kBlank2:
        case rec::kMulBlank: HandleBlank(); return true;
        case rec::kInteger2:
        case rec::kNumber2:
        case rec::kLabel2:
        case rec::kBoolErr2: HandleBiff2Cell(); return true;
        case rec::kFormula:
        case rec::kFormula3:
        // Formula records get the stream as well as the current record, unlike the plain cell
        // handlers.
        case rec::kFormula4: HandleFormula(lookAhead); return true;
        case rec::kName:
        case rec::kName34:
        case rec::kFormat23:  // BIFF2/3 formats are not registered
        case rec::kObj:
        case rec::kDrawingGroup:
        // These types are recognised but produce nothing; answering true keeps them from being
        // treated as unknown records.
        case rec::kDrawing: return true;
        case rec::kDateMode: HandleDateMode(); return true;
        case rec::kColWidth2:
        case rec::kColInfo: HandleColumnWidths(); return true;
        case rec::kFilePass: HandleFilePass(); return true;
        case rec::kFont:
        case rec::kFont34: HandleFont(); return true;
        case rec::kXF2:
        case rec::kXF:
        case rec::kXF3:
        case rec::kXF4: HandleXF(); return true;
        case rec::kRK:
        case rec::kRK3: HandleRK(); return true;
        case rec::kBoundSheet: HandleBoundSheet(); return true;
        case rec::kMulRK: HandleMulRK(); return true;
        case rec::kSST:
            // The SST handler pulls its CONTINUE records from this stream, so without one the
            // table is passed over, yet the record still counts as handled.
            if (lookAhead) HandleSST(*lookAhead);
            return true;
        case rec::kLabelSST: HandleLabelSST(); return true;
        // Only the version changes; the record's data is not read.
        case rec::kExcel9File: Version = TExcelVersion::evExcel9; return true;
        case rec::kDimensions: HandleDimensions(); return true;
        case rec::kNumber: HandleNumber(); return true;
        case rec::kLabel:
        case rec::kRString:  // a label with formatting runs after its text
            HandleLabel();
            return true;
        case rec::kBoolErr:
            // Eight bytes cover every field read below: a cell position from offset 0, a 16-bit
            // value at 4 and single bytes at 6 and 7.
            if (Record().Has(0, 8)) {
                const xls::RecordView r = Record();
                EmitBoolErr(SpotAt(0), r.U16(4), 0, r.U8(6), r.U8(7));
            }
            return true;
        case rec::kRow: HandleRow(); return true;
        case rec::kFormat: HandleFormat(); return true;
        // Any type not listed is unknown here and left to the caller.
        default: return false;
    }
}

}  // namespace lorvane::spreadsheets
