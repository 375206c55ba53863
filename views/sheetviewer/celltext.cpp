#include "views/sheetviewer/celltext.h"

#include <charconv>
#include <cmath>

#include "platform/locale/locale.h"
#include "spreadsheets/model/celltext.h"

namespace lorvane::views::sheetviewer {
namespace {

// Fixed notation with two decimals; std::to_chars ignores the C locale, which
// the toolkit sets from the environment, so the separator is ours to choose.
std::string TwoDecimals(double value, char decimalSeparator) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char buffer[400];  // the largest double has 309 integral digits
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
    std::string text(buffer, result.ptr);
    for (char& c : text) {
        if (c == '.') c = decimalSeparator;
    }
    return text;
}

bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

}  // namespace

std::string ViewerCellText(const spreadsheets::VariantView& value) {
    if (value.type == spreadsheets::VarType::Double)
        return TwoDecimals(value.number, platform::Locale().decimalSeparator);
    return spreadsheets::CellText(value);
}

bool IsNumericText(std::string_view s) {
    while (!s.empty() && IsTrimmed(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsTrimmed(s.back())) s.remove_suffix(1);
    const char decimalSeparator = platform::Locale().decimalSeparator;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        const bool digit = c >= '0' && c <= '9';
        if (i == 0 ? !(digit || c == '-') : !(digit || c == decimalSeparator)) return false;
    }
    return true;
}

}  // namespace lorvane::views::sheetviewer
