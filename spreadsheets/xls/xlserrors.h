// The messages of the .xls reader's own failures.
#pragma once

#include <string_view>

namespace lorvane::spreadsheets::xls {

inline constexpr std::string_view kNotValidWorkbook = "File is not valid Excel Workbook";
inline constexpr std::string_view kNotExcelFile = "File is not an Excel file";
inline constexpr std::string_view kPasswordProtected = "Could not read the password protected file";
inline constexpr std::string_view kContinueNotFound = "CONTINUE record is not found in the stream";
// Followed by the option byte in two hexadecimal digits and kSstOptionsTail.
inline constexpr std::string_view kSstOptionsHead = "String in SST (Options byte is 0x";
inline constexpr std::string_view kSstOptionsTail = ") can not be processed.";

}  // namespace lorvane::spreadsheets::xls
