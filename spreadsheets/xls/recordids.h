// BIFF record types the reader looks at.
#pragma once

#include <cstdint>

namespace lorvane::spreadsheets::xls::rec {

// The BIFF2 types sit in the low range; later versions reuse the same low byte under another high
// byte, as with kFormula 0x0006, kFormula3 0x0206 and kFormula4 0x0406.
constexpr uint16_t kBlank2 = 0x0001;
constexpr uint16_t kInteger2 = 0x0002;
constexpr uint16_t kNumber2 = 0x0003;
constexpr uint16_t kLabel2 = 0x0004;
constexpr uint16_t kBoolErr2 = 0x0005;
constexpr uint16_t kFormula = 0x0006;
constexpr uint16_t kString2 = 0x0007;
// Closes a substream; the loader counts nested ones down, and ends the load when it closes the
// last listed sheet.
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kName = 0x0018;
constexpr uint16_t kName34 = 0x0218;
constexpr uint16_t kFormat23 = 0x001E;
constexpr uint16_t kArray2 = 0x0021;
constexpr uint16_t kDateMode = 0x0022;
constexpr uint16_t kColWidth2 = 0x0024;
constexpr uint16_t kFilePass = 0x002F;
constexpr uint16_t kFont = 0x0031;
constexpr uint16_t kFont34 = 0x0231;
// The shared-string loader throws when the record following an SST is not of this type.
constexpr uint16_t kContinue = 0x003C;
constexpr uint16_t kTable2 = 0x0036;
constexpr uint16_t kXF2 = 0x0043;
constexpr uint16_t kObj = 0x005D;
constexpr uint16_t kColInfo = 0x007D;
constexpr uint16_t kRK = 0x007E;
constexpr uint16_t kRK3 = 0x027E;
// One per sheet; its first four bytes are kept as the sheet's tag and compared with the stream
// position of each BOF to find where that sheet starts.
constexpr uint16_t kBoundSheet = 0x0085;
constexpr uint16_t kShrFmla = 0x00BC;
constexpr uint16_t kShrFmla4 = 0x04BC;
constexpr uint16_t kMulRK = 0x00BD;
constexpr uint16_t kMulBlank = 0x00BE;
constexpr uint16_t kXF = 0x00E0;
constexpr uint16_t kDrawingGroup = 0x00EB;
constexpr uint16_t kDrawing = 0x00EC;
constexpr uint16_t kSST = 0x00FC;
constexpr uint16_t kRString = 0x00D6;
constexpr uint16_t kLabelSST = 0x00FD;
constexpr uint16_t kExcel9File = 0x01C0;
// BIFF8 dimensions read 32-bit rows from 12 bytes; older versions read 16-bit last row and column
// from 8.
constexpr uint16_t kDimensions = 0x0200;
constexpr uint16_t kNumber = 0x0203;
constexpr uint16_t kLabel = 0x0204;
constexpr uint16_t kBoolErr = 0x0205;
constexpr uint16_t kFormula3 = 0x0206;
constexpr uint16_t kString = 0x0207;
constexpr uint16_t kRow = 0x0208;
constexpr uint16_t kArray = 0x0221;
constexpr uint16_t kTable = 0x0236;
constexpr uint16_t kXF3 = 0x0243;
constexpr uint16_t kFormula4 = 0x0406;
constexpr uint16_t kFormat = 0x041E;
constexpr uint16_t kXF4 = 0x0443;

// BOF records of every version share the low byte 9.
constexpr bool IsBof(uint16_t type) { return (type & 0xFF) == 0x09; }

// Substream types of a BOF (16 bits at offset 2).
constexpr uint16_t kGlobals = 0x0005;
// Worksheets, charts and macro sheets each take the next sheet index; any other kind skips records
// until the next BOF.
constexpr uint16_t kWorksheet = 0x0010;
constexpr uint16_t kChart = 0x0020;
constexpr uint16_t kMacroSheet = 0x0040;

}  // namespace lorvane::spreadsheets::xls::rec
