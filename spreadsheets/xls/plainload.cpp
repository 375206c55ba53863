// A plain BIFF 2 to 5 file: no compound file around it, no sheet list;
// every cell goes to the first sheet.
#include <climits>
#include <string>

#include "spreadsheets/model/sheeterror.h"
#include "spreadsheets/xls/biffstream.h"
#include "spreadsheets/xls/biffversion.h"
#include "spreadsheets/xls/msexcel.h"
#include "spreadsheets/xls/recordids.h"
#include "spreadsheets/xls/xlserrors.h"

namespace lorvane::spreadsheets {
namespace {

int ProgressValue(uint64_t v) { return v > INT_MAX ? INT_MAX : static_cast<int>(v); }

}  // namespace

void TMSExcel::LoadBiffFile(const platform::storage::ByteSource& file) {
    HasDimensions = false;
    DimRowCount = DimColCount = MaxRow = MaxCol = 0;

    xls::BiffStream stream(file);
    if (!stream.ReadHeader(RecordType, RecordLength)) throw ESpreadSheetError(std::string(xls::kNotExcelFile));
    Version = xls::DetectBiffVersion(RecordType, true, Version);
    stream.Seek(0);
    const int total = ProgressValue(stream.Size());

    while (!stream.AtEnd()) {
        if (!stream.ReadHeader(RecordType, RecordLength)) break;
        // The same limit as in a workbook stream: a longer record is passed
        // over, never read into the buffer.
        if (RecordLength > MaxRecordLength()) {
            stream.Skip(RecordLength);
            DoLoadProgress(ProgressValue(stream.Position()), total);
            continue;
        }
        if (!stream.ReadData(RecordData.data(), RecordLength)) break;
        DoLoadProgress(ProgressValue(stream.Position()), total);
        if (!DispatchRecord(nullptr) && xls::rec::IsBof(RecordType)) {
            Version = xls::DetectBiffVersion(RecordType, false, Version);
            if (Version == TExcelVersion::evExcel4) BeginBiff4Substream();
        }
    }

    if (!(HasDimensions && DimRowCount >= MaxRow && DimColCount >= MaxCol) && OnDimensions)
        OnDimensions(*this, SheetIndex, 0, MaxRow + 1, 0, MaxCol + 1);
}

}  // namespace lorvane::spreadsheets
