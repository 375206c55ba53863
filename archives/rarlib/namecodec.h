// Member names without a Unicode form, from the bytes of the name field to
// UTF-8 with '/' between folders.
#pragma once

#include <string>
#include <string_view>

namespace lorvane::archives::rarlib {

// `raw` up to its first zero byte. A name that is valid UTF-8 and holds
// non-ASCII bytes is taken as UTF-8 (RAR on this system writes names so);
// otherwise the bytes are the OEM code page (CP437), or Windows-1252 with
// `ansiNames`. Every '\' becomes '/'. The result is always valid UTF-8.
std::string RawNameToUtf8(std::string_view raw, bool ansiNames);

bool IsValidUtf8(std::string_view text);

}  // namespace lorvane::archives::rarlib
