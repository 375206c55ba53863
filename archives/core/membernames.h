// Stored member names to UTF-8. Archives keep names as bytes in the OEM code
// page (CP437), in UTF-8 when a flag says so, and, from zip tools on this
// system, often in UTF-8 without the flag. Every result is valid UTF-8, so
// it can become part of a file path.
#pragma once

#include <string>
#include <string_view>

namespace lorvane::archives {

std::string Cp437ToUtf8(std::string_view oem);
// Characters CP437 lacks become '?'.
std::string Utf8ToCp437(std::string_view utf8);

// The name up to its first NUL byte, decoded:
// - utf8Flag (ZIP flag bit 11, CAB attribute 0x80): UTF-8 (a malformed byte
//   is taken as its Windows-1252 character);
// - otherwise, without translateOem: Windows-1252;
// - otherwise, with guessUtf8, a name that is valid UTF-8 and holds non-ASCII
//   bytes: UTF-8;
// - otherwise CP437.
std::string MemberNameToUtf8(std::string_view raw, bool utf8Flag, bool translateOem, bool guessUtf8 = true);

// A stored name as the components keep it: decoded as above (no flag) and
// with every '/' turned into '\'. An empty name stays empty.
std::string OemToAnsiName(std::string_view name, bool translate);
// The way back to the OEM code page for reports; slashes stay as they are.
std::string AnsiToOemName(std::string_view name, bool translate);

}  // namespace lorvane::archives
