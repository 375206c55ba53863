// The exception every spreadsheet reader raises, and the texts of the
// model's own file checks.
#pragma once

#include <stdexcept>
#include <string_view>

namespace lorvane::spreadsheets {

class ESpreadSheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr std::string_view kFileNotDefined = "File is not defined.";
inline constexpr std::string_view kFileDoesNotExist = "File does not exist.";

}  // namespace lorvane::spreadsheets
