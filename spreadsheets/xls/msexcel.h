// The .xls reader: a workbook from the workbook stream ("Workbook", or
// "Book" for Excel 5/95) of an OLE compound file, or from a plain BIFF 2 to
// 5 file. Records are read one at a time into a fixed buffer and turned
// into the model's events (sheets, cells, dimensions, column widths).
//
// Limits: a record longer than the version's limit (2080 bytes before
// BIFF8, 8224 from it) is passed over unread, in both kinds of file; a
// stream that ends inside a record ends the load with what was read. At
// most kMaxSheets sheets are read; the substreams of any further sheets
// are passed over.
// Encrypted workbooks are refused ("Could not read the password protected
// file"); nothing is decrypted.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "spreadsheets/excelbase/customexcel.h"
#include "spreadsheets/xls/recordview.h"

namespace lorvane::platform::storage {
class ByteSource;
class CompoundFile;
}  // namespace lorvane::platform::storage

namespace lorvane::spreadsheets {

namespace xls {
class BiffStream;
}

class TMSExcel;
using TLVIOnPasswordEvent = std::function<void(TMSExcel& sender, std::string& password, bool& cont)>;

class TMSExcel : public TCustomMSExcel {
public:
    static constexpr size_t kRecordBufferSize = 32768;
    // Far above any real workbook; a damaged stream of nothing but BOF and
    // EOF records would otherwise make a sheet of every 12 bytes.
    static constexpr int kMaxSheets = 65536;

    TMSExcel() = default;

    // The model's checks and reset, then the compound file or plain BIFF
    // file is read. Raises ESpreadSheetError, or storage::StorageError when
    // the compound file itself is damaged; the cells read so far stay.
    void LoadFromFile(const std::string& fileName) override;
    // Also clears the date system and the encryption mark and registers the
    // built-in number formats.
    void Reset() override;
    bool IsEncrypted() const override { return Encrypted; }

    std::string Password;
    TLVIOnPasswordEvent OnPassword;

    bool Encrypted = false;
    double DateBase = 0;  // 0, or 1462 for the 1904 date system
    uint16_t BuildNumber = 0;
    uint16_t BuildYear = 0;
    bool HasDimensions = false;
    int32_t DimRowCount = 0;
    int32_t DimColCount = 0;
    int32_t MaxRow = 0;
    int32_t MaxCol = 0;

    // The current record.
    uint16_t RecordType = 0;
    uint16_t RecordLength = 0;
    std::array<uint8_t, kRecordBufferSize> RecordData{};

    uint16_t MaxRecordLength() const;

    // One record (in RecordType, RecordLength, RecordData) into the model;
    // true when its type is one the reader knows. `lookAhead` is the
    // workbook stream positioned after the record, or null for a plain
    // file: shared strings and formula text results then give nothing.
    bool HandleRecord(xls::BiffStream* lookAhead);

private:
    struct CellSpot {
        int row;
        int column;
    };

    void LoadStorage(const platform::storage::CompoundFile& file);
    void LoadBiffFile(const platform::storage::ByteSource& file);
    // HandleRecord, with OnErrorProcess asked whether an error ends the load.
    bool DispatchRecord(xls::BiffStream* lookAhead);

    xls::RecordView Record() const { return {RecordData.data(), RecordLength}; }
    bool IsBiff8() const;
    bool UnicodeBuild() const;
    std::u16string ByteString(size_t offset, size_t count, bool eightBit) const;

    // Cells.
    CellSpot SpotAt(int columnOffset) const;
    void EmitCell(int columnOffset, int formatIndex, int attrOffset, TLVICellType cellType, const Variant& value);
    void EmitCellAt(CellSpot spot, int formatIndex, int attrOffset, TLVICellType cellType, const Variant& value);
    void EmitNumber(int columnOffset, int xf, double number);
    void EmitBoolErr(CellSpot spot, int formatIndex, int attrOffset, uint8_t value, uint8_t isError);
    void HandleBiff2Cell();
    void HandleNumber();
    void HandleRK();
    void HandleMulRK();
    void HandleLabel();
    void HandleLabelSST();
    void HandleBlank();
    void HandleFormula(xls::BiffStream* lookAhead);
    void HandleFormulaText(xls::BiffStream& stream, CellSpot spot, int xf);
    const Variant& SharedStringValue(uint32_t index);

    // Formats and fonts.
    void HandleXF();
    void HandleFont();
    void HandleFormat();
    // Each BIFF4 substream (the one sheet of a BIFF4 file, or each sheet of
    // a BIFF4 workbook) numbers its formats and XFs afresh.
    void BeginBiff4Substream();

    // Workbook and sheet records.
    void HandleBoundSheet();
    void HandleDimensions();
    void HandleColumnWidths();
    void HandleRow();
    void HandleDateMode();
    void HandleFilePass();

    void HandleSST(xls::BiffStream& stream);

    // The shared strings as cell values, made when first used, so that a
    // string placed in many cells is stored once.
    std::unordered_map<uint32_t, Variant> sharedValues_;
    // BIFF4 formats met so far in the current substream.
    int biff4FormatCount_ = 0;
};

}  // namespace lorvane::spreadsheets
