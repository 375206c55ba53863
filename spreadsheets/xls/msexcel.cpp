#include "spreadsheets/xls/msexcel.h"

#include <exception>

#include "platform/storage/compoundfile.h"
#include "spreadsheets/xls/bifftext.h"
#include "spreadsheets/xls/biffversion.h"

namespace lorvane::spreadsheets {

void TMSExcel::Reset() {
    TCustomMSExcel::Reset();
    Encrypted = false;
    DateBase = 0;
    // A reader loaded again must not read the next file's strings by the
    // last file's version or build.
    Version = TExcelVersion::evUnknown;
    BuildNumber = 0;
    BuildYear = 0;
    HasDimensions = false;
    DimRowCount = DimColCount = MaxRow = MaxCol = 0;
    RecordType = RecordLength = 0;
    sharedValues_.clear();
    biff4FormatCount_ = 0;
    AddBuiltInFormats();
}

void TMSExcel::BeginBiff4Substream() {
    XFList.clear();
    biff4FormatCount_ = 0;
}

void TMSExcel::LoadFromFile(const std::string& fileName) {
    TSpreadSheetFile::LoadFromFile(fileName);
    LoadScope scope(*this);
    // The name goes to the file system as it is: no length cut and no code
    // page, so every file the walk finds can be opened.
    if (platform::storage::CompoundFile::IsCompoundFile(fileName)) {
        const platform::storage::CompoundFile file(fileName);
        LoadStorage(file);
    } else {
        const platform::storage::FileSource file(fileName);
        LoadBiffFile(file);
    }
}

uint16_t TMSExcel::MaxRecordLength() const { return xls::MaxRecordLength(Version); }

bool TMSExcel::IsBiff8() const { return xls::IsBiff8(Version); }

// Workbooks whose sheet names and labels are read as Unicode strings. The
// build numbers count only in a BIFF8 workbook: Excel 5 (and OpenOffice's
// BIFF5 export) write build 2412 too, with 8-bit strings.
bool TMSExcel::UnicodeBuild() const {
    if (Version == TExcelVersion::evExcel9) return true;
    return IsBiff8() && (BuildNumber == 2412 || BuildNumber == 3218 || BuildNumber == 3321);
}

std::u16string TMSExcel::ByteString(size_t offset, size_t count, bool eightBit) const {
    return xls::ReadByteString(Record(), offset, count, eightBit || !IsBiff8());
}

bool TMSExcel::DispatchRecord(xls::BiffStream* lookAhead) {
    try {
        return HandleRecord(lookAhead);
    } catch (const std::exception& error) {
        bool abort = true;
        if (OnErrorProcess) OnErrorProcess(*this, error, abort);
        if (abort) throw;
        return true;  // the record is dropped and the load goes on
    }
}

}  // namespace lorvane::spreadsheets
