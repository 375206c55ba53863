// Replaces the first (or every) occurrence of a text in a wide string. The
// caseless mode folds the ASCII letters only, on the wide text itself. The
// search goes on after each replacement, so replaced text is never searched
// again; an empty pattern replaces nothing.
#pragma once

#include <string>
#include <string_view>

namespace lorvane::spreadsheets {

std::u16string WideStringReplace(std::u16string_view s, std::u16string_view oldPattern, std::u16string_view newPattern,
                                 bool ignoreCase, bool replaceAll);

}  // namespace lorvane::spreadsheets
