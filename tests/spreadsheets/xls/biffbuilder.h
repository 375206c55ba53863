// Builds BIFF record streams and whole .xls files in memory for the tests,
// and loads them through the reader.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheets/xls/msexcel.h"

namespace lorvane::xlstest {

std::string U8(uint8_t v);
std::string U16(uint16_t v);
std::string U32(uint32_t v);
std::string F64(double v);
// One record: header and data.
std::string Rec(uint16_t type, const std::string& data);

// BOF records: BIFF8 (0x0809, version 0x0600), BIFF5 (0x0809, 0x0500).
std::string Bof8(uint16_t kind, uint16_t build = 0x0DBB);
std::string Bof5(uint16_t kind, uint16_t build = 0x0DBB);
std::string Eof();

// Cell records of BIFF5 to 8.
std::string Number(uint16_t row, uint16_t col, uint16_t xf, double v);
std::string Rk(uint16_t row, uint16_t col, uint16_t xf, uint32_t rk);
std::string LabelSst(uint16_t row, uint16_t col, uint16_t xf, uint32_t index);
// BIFF8 LABEL with an 8-bit string (option byte 0).
std::string Label8(uint16_t row, uint16_t col, uint16_t xf, const std::string& text);
// FORMULA with an 8-byte result (the formula itself is one token).
std::string Formula(uint16_t row, uint16_t col, uint16_t xf, const std::string& result8);
std::string FormulaNumber(uint16_t row, uint16_t col, uint16_t xf, double v);
// The special results: kind 0 text, 1 Boolean, 2 error, 3 empty.
std::string FormulaSpecial(uint16_t row, uint16_t col, uint16_t xf, uint8_t kind, uint8_t value = 0);
// BIFF8 STRING with 8-bit text.
std::string String8(const std::string& text);
// An XF (BIFF8 layout) naming a number format.
std::string Xf(uint16_t format, uint16_t alignment = 0);
std::string Format8(uint16_t index, const std::string& text);
// An SST record of already laid out strings (count, data).
std::string SstHead(uint32_t count);
// One SST string entry: length, option byte, optional runs/extension and
// the character bytes as given.
std::string SstString(uint16_t chars, uint8_t options, const std::string& bytes, uint16_t runs = 0,
                      uint32_t extension = 0);

struct Sheet {
    std::string name;
    std::string records;  // between the sheet's BOF and EOF
};
// A BIFF8 workbook stream: globals BOF, `globals`, one BOUNDSHEET per
// sheet (pointing at its BOF), EOF, then each sheet.
std::string Biff8Stream(const std::string& globals, const std::vector<Sheet>& sheets);
// The same for BIFF5 (8-bit sheet names, no option byte).
std::string Biff5Stream(const std::string& globals, const std::vector<Sheet>& sheets);

// A compound file holding `stream` under `name` (and any extra streams).
std::string CompoundFile(const std::string& stream, const std::u16string& name = u"Workbook",
                         const std::vector<std::pair<std::u16string, std::string>>& extra = {});

struct Loaded {
    std::unique_ptr<spreadsheets::TMSExcel> excel = std::make_unique<spreadsheets::TMSExcel>();
    std::string error;  // empty when the load succeeded

    int SheetCount() const { return excel->Sheets.Count(); }
    // Null when the sheet or cell is not there.
    spreadsheets::Variant Cell(int sheet, int row, int col) const;
    spreadsheets::TLVICell CellInfo(int sheet, int row, int col) const;
    size_t CellCount(int sheet) const;
};

// Writes the bytes to a scratch file and loads it.
Loaded LoadBytes(const std::string& fileBytes, const std::function<void(spreadsheets::TMSExcel&)>& setup = {});
Loaded LoadFile(const std::string& path, const std::function<void(spreadsheets::TMSExcel&)>& setup = {});

// A one-sheet BIFF8 workbook in a compound file.
inline Loaded LoadBiff8(const std::string& globals, const std::string& sheetRecords,
                        const std::function<void(spreadsheets::TMSExcel&)>& setup = {}) {
    return LoadBytes(CompoundFile(Biff8Stream(globals, {{"S", sheetRecords}})), setup);
}

}  // namespace lorvane::xlstest
