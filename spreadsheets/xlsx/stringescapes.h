// The escapes of a workbook's string texts: "_xHHHH_" stands for the UTF-16
// code unit HHHH (four hexadecimal digits, either case), which is how
// characters that XML cannot hold (control characters) are written;
// "_x005F_" is the underscore itself, so "_x005F_x0041_" reads "_x0041_".
#pragma once

#include <string>
#include <string_view>

namespace lorvane::spreadsheets {

void AppendUnescaped(std::u16string& out, std::u16string_view text);

}  // namespace lorvane::spreadsheets
