// The exclude-mask matcher: "*" stands for any run of characters, "?" for
// one character (one UTF-8 sequence); letters a to z compare without case.
// A standard backtracking matcher, so "*.TXT" matches A.TXT.TXT and "*?B"
// needs at least one character before the B.
#pragma once

#include <string_view>

namespace lorvane::app::search {

bool WildcardMatch(std::string_view name, std::string_view mask);

}  // namespace lorvane::app::search
