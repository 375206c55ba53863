/*
 * Builds binary workbook files in memory for the reader tests. Little-endian field writers feed
 * Rec, which frames each record as a 16-bit type, a 16-bit length and the data. Stream lays out a
 * globals part whose bound-sheet records point at each sheet's offset, followed by the sheets
 * themselves. CompoundFile wraps the stream in a compound file, and LoadFile and LoadBytes run the
 * reader and capture any exception in Loaded::error.
 */
#include "tests/spreadsheets/xls/biffbuilder.h"

#include <cstring>
#include <exception>

#include "tests/platform/storage/cfbwriter.h"
#include "tests/support/testsupport.h"

namespace lorvane::xlstest {

std::string U8(uint8_t v) { return std::string(1, static_cast<char>(v)); }
// The low byte comes first, so U16(0x1234) gives the bytes 34 12; U32 is built from its two halves
// the same way.
std::string U16(uint16_t v) { return U8(static_cast<uint8_t>(v & 0xFF)) + U8(static_cast<uint8_t>(v >> 8)); }
std::string U32(uint32_t v) { return U16(static_cast<uint16_t>(v & 0xFFFF)) + U16(static_cast<uint16_t>(v >> 16)); }
std::string F64(double v) {
    uint64_t bits = 0;
    // memcpy takes the double's bit pattern without conversion, and the low 32 bits are written
    // first.
    std::memcpy(&bits, &v, sizeof bits);
    return U32(static_cast<uint32_t>(bits)) + U32(static_cast<uint32_t>(bits >> 32));
}
std::string Rec(uint16_t type, const std::string& data) {
    // The length field holds only 16 bits, so data must stay under 65536 bytes for the header to
    // match.
    return U16(type) + U16(static_cast<uint16_t>(data.size())) + data;
}

std::string Bof8(uint16_t kind, uint16_t build) {
    return Rec(0x0809, U16(0x0600) + U16(kind) + U16(build) + U16(1997) + U32(0) + U32(6));
}
std::string Bof5(uint16_t kind, uint16_t build) {
    // This BIFF5 form stops after the year, giving 8 data bytes where Bof8 gives 16.
    return Rec(0x0809, U16(0x0500) + U16(kind) + U16(build) + U16(1996));
}
std::string Eof() { return Rec(0x000A, ""); }

namespace {
std::string Cell(uint16_t row, uint16_t col, uint16_t xf) { return U16(row) + U16(col) + U16(xf); }
}  // namespace

std::string Number(uint16_t row, uint16_t col, uint16_t xf, double v) {
    return Rec(0x0203, Cell(row, col, xf) + F64(v));
}
std::string Rk(uint16_t row, uint16_t col, uint16_t xf, uint32_t rk) {
    return Rec(0x027E, Cell(row, col, xf) + U32(rk));
}
std::string LabelSst(uint16_t row, uint16_t col, uint16_t xf, uint32_t index) {
    return Rec(0x00FD, Cell(row, col, xf) + U32(index));
}
std::string Label8(uint16_t row, uint16_t col, uint16_t xf, const std::string& text) {
    // A zero flag byte follows the 16-bit character count, then the text bytes as given.
    return Rec(0x0204, Cell(row, col, xf) + U16(static_cast<uint16_t>(text.size())) + U8(0) + text);
}
std::string Formula(uint16_t row, uint16_t col, uint16_t xf, const std::string& result8) {
    // Options, a 4-byte cache field, then a formula of one token (tInt 1).
    return Rec(0x0006, Cell(row, col, xf) + result8 + U16(0) + U32(0) + U16(3) + U8(0x1E) + U16(1));
}
std::string FormulaNumber(uint16_t row, uint16_t col, uint16_t xf, double v) { return Formula(row, col, xf, F64(v)); }
std::string FormulaSpecial(uint16_t row, uint16_t col, uint16_t xf, uint8_t kind, uint8_t value) {
    // Fills the same 8-byte result field with kind and value bytes and a closing 0xFFFF instead of
    // a double.
    return Formula(row, col, xf, U8(kind) + U8(0) + U8(value) + U8(0) + U16(0) + U16(0xFFFF));
}
std::string String8(const std::string& text) {
    return Rec(0x0207, U16(static_cast<uint16_t>(text.size())) + U8(0) + text);
}
std::string Xf(uint16_t format, uint16_t alignment) {
    return Rec(0x00E0, U16(0) + U16(format) + U16(0) + U16(alignment) + std::string(12, '\0'));
}
std::string Format8(uint16_t index, const std::string& text) {
    return Rec(0x041E, U16(index) + U16(static_cast<uint16_t>(text.size())) + U8(0) + text);
}
std::string SstHead(uint32_t count) { return U32(count) + U32(count); }
std::string SstString(uint16_t chars, uint8_t options, const std::string& bytes, uint16_t runs, uint32_t extension) {
    // The optional fields follow the option byte in this order: the run count when bit 0x08 is
    // set, then the extension size when bit 0x04 is set. The bytes go last unchanged, so any run
    // or extension payload must already be in them.
    std::string s = U16(chars) + U8(options);
    if (options & 0x08) s += U16(runs);
    if (options & 0x04) s += U32(extension);
    return s + bytes;
}

namespace {

std::string Stream(const std::string& globals, const std::vector<Sheet>& sheets, bool biff8) {
    // The name length is one byte, and BIFF8 adds a zero flag byte after it that BIFF5 lacks.
    const auto boundSheet = [&](uint32_t pos, const std::string& name) {
        std::string data = U32(pos) + U8(0) + U8(0) + U8(static_cast<uint8_t>(name.size()));
        if (biff8) data += U8(0);
        return Rec(0x0085, data + name);
    };
    const std::string bof = biff8 ? Bof8(0x0005) : Bof5(0x0005);
    // A bound-sheet record's size does not depend on its offset, so sizing each one with offset 0
    // gives the exact globals size. For example, with BIFF8, no globals and one sheet named A: 20
    // + 0 + 4 + 13 = 37, which is where that sheet's BOF begins.
    size_t globalsSize = bof.size() + globals.size() + Eof().size();
    for (const Sheet& s : sheets) globalsSize += boundSheet(0, s.name).size();
    std::string out = bof + globals;
    std::string body;
    for (const Sheet& s : sheets) {
        // Each offset is the globals size plus the sheets already placed, so a later sheet points
        // past the earlier sheets' BOF, records and EOF.
        out += boundSheet(static_cast<uint32_t>(globalsSize + body.size()), s.name);
        body += (biff8 ? Bof8(0x0010) : Bof5(0x0010)) + s.records + Eof();
    }
    return out + Eof() + body;
}

}  // namespace

std::string Biff8Stream(const std::string& globals, const std::vector<Sheet>& sheets) {
    return Stream(globals, sheets, true);
}
std::string Biff5Stream(const std::string& globals, const std::vector<Sheet>& sheets) {
    return Stream(globals, sheets, false);
}

std::string CompoundFile(const std::string& stream, const std::u16string& name,
                         const std::vector<std::pair<std::u16string, std::string>>& extra) {
    std::vector<cfbtest::Node> nodes{cfbtest::StreamNode(name, stream)};
    for (const auto& [n, data] : extra) nodes.push_back(cfbtest::StreamNode(n, data));
    return cfbtest::WriteCompoundFile(nodes).bytes;
}

// The arguments are taken as sheet, row, column but passed to GetCellValue column first; a sheet
// index out of range gives an empty Variant.
spreadsheets::Variant Loaded::Cell(int sheet, int row, int col) const {
    if (sheet < 0 || sheet >= excel->Sheets.Count()) return {};
    return excel->Sheets.GetSheet(sheet)->Cells.GetCellValue(col, row);
}

spreadsheets::TLVICell Loaded::CellInfo(int sheet, int row, int col) const {
    spreadsheets::TLVICell cell;
    // GetCell's result is ignored, so a missing cell or sheet yields a default-constructed
    // TLVICell.
    if (sheet >= 0 && sheet < excel->Sheets.Count()) excel->Sheets.GetSheet(sheet)->Cells.GetCell(col, row, cell);
    return cell;
}

size_t Loaded::CellCount(int sheet) const {
    if (sheet < 0 || sheet >= excel->Sheets.Count()) return 0;
    return excel->Sheets.GetSheet(sheet)->Cells.StoredCells();
}

Loaded LoadFile(const std::string& path, const std::function<void(spreadsheets::TMSExcel&)>& setup) {
    Loaded out;
    // setup runs before the load so that a test can set limits on the reader.
    if (setup) setup(*out.excel);
    try {
        out.excel->LoadFromFile(path);
    } catch (const std::exception& e) {
        out.error = e.what();
        // Any caught std::exception leaves error non-empty, even when its message is empty.
        if (out.error.empty()) out.error = "(empty message)";
    }
    return out;
}

Loaded LoadBytes(const std::string& fileBytes, const std::function<void(spreadsheets::TMSExcel&)>& setup) {
    // The temporary folder lasts until LoadFile returns, so the file exists for the whole load.
    const testsupport::TempDir dir;
    return LoadFile(dir.Write("book.xls", fileBytes), setup);
}

}  // namespace lorvane::xlstest
