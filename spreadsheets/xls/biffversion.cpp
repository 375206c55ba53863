/*
 * Maps BOF record types to TExcelVersion by their high byte. DetectBiffVersion serves plain BIFF
 * files and raises on an unknown BOF family. GlobalsVersion serves workbook globals, also weighs
 * the BOF's version field, and keeps the current version for an unknown high byte.
 */
#include "spreadsheets/xls/biffversion.h"

#include <string>

#include "spreadsheets/model/sheeterror.h"
#include "spreadsheets/xls/recordids.h"
#include "spreadsheets/xls/xlserrors.h"

namespace lorvane::spreadsheets::xls {

TExcelVersion DetectBiffVersion(uint16_t recordType, bool reportFailure, TExcelVersion current) {
    if (!rec::IsBof(recordType)) {
        if (reportFailure) throw ESpreadSheetError(std::string(kNotExcelFile));
        return current;
    }
    // Any BOF type below 0x0100 has high byte 0 and is BIFF2, decided before the switch.
    if (recordType < 0x0100) return TExcelVersion::evExcel2;
    switch (recordType >> 8) {
        case 0x02: return TExcelVersion::evExcel3;
        case 0x04: return TExcelVersion::evExcel4;
        case 0x08: return TExcelVersion::evExcel5;
        default: throw ESpreadSheetError(std::string(kNotExcelFile));
    }
}

TExcelVersion GlobalsVersion(uint16_t recordType, uint16_t biffVersion, TExcelVersion current) {
    switch (recordType >> 8) {
        case 0x00: return TExcelVersion::evExcel2;
        case 0x02: return TExcelVersion::evExcel3;
        case 0x04: return TExcelVersion::evExcel4;
        // For example, 0x0809 with version 0x0600 gives BIFF8, and with 0x0500 it gives BIFF5.
        case 0x08: return biffVersion == 0x0600 ? TExcelVersion::evExcel8 : TExcelVersion::evExcel5;
        default: return current;
    }
}

}  // namespace lorvane::spreadsheets::xls
