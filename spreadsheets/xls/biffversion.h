// Telling the BIFF version from BOF records.
#pragma once

#include <cstdint>

#include "spreadsheets/excelbase/customexcel.h"

namespace lorvane::spreadsheets::xls {

// The version family of a plain BIFF file from a BOF record type: below
// 0x0100 BIFF2, 0x02xx BIFF3, 0x04xx BIFF4, 0x08xx BIFF5. A type that is
// not a BOF raises "File is not an Excel file" when reportFailure is set and
// otherwise keeps `current`; a BOF of any other family always raises.
TExcelVersion DetectBiffVersion(uint16_t recordType, bool reportFailure, TExcelVersion current);

// The version a workbook-globals BOF announces: by the high byte of its
// record type, BIFF8 when a 0x08xx BOF carries version 0x0600; `current`
// for an unknown high byte.
TExcelVersion GlobalsVersion(uint16_t recordType, uint16_t biffVersion, TExcelVersion current);

inline bool IsBiff8(TExcelVersion v) { return v == TExcelVersion::evExcel8 || v == TExcelVersion::evExcel9; }

// The longest record the reader accepts: 2080 bytes before BIFF8, then 8224.
inline uint16_t MaxRecordLength(TExcelVersion v) { return v < TExcelVersion::evExcel8 ? 2080 : 8224; }

}  // namespace lorvane::spreadsheets::xls
