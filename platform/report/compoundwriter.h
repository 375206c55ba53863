// Writes an OLE compound file (version 3, 512-byte sectors) holding one
// stream in its root storage: the container of an .xls workbook.
#pragma once

#include <string>

namespace lorvane::platform::report {

// The whole file. A stream under 4096 bytes goes into the mini stream, as
// readers expect of it.
std::string WriteCompoundFile(const std::u16string& streamName, const std::string& data);

}  // namespace lorvane::platform::report
