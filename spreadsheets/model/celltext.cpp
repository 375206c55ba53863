/*
 * Turns a cell value into the text the search matches, with dates and numbers formatted through
 * the current locale.
 */
#include "spreadsheets/model/celltext.h"

#include <exception>

#include "platform/locale/locale.h"
#include "platform/text/cp1252.h"
#include "spreadsheets/model/floattext.h"
#include "spreadsheets/model/serialdate.h"

namespace lorvane::spreadsheets {
namespace {

std::string DateTimeText(double serial) {
    platform::DateTime dt;
    const platform::LocaleInfo& locale = platform::Locale();
    // Serials that DecodeSerial rejects fall back to the plain number text.
    if (!DecodeSerial(serial, dt)) return FloatToStrGeneral(serial, locale.decimalSeparator);
    std::string out = platform::FormatDateTime(locale.shortDateFormat, dt);
    // Midnight shows the date alone; any time part, down to the millisecond, adds the long time.
    if (dt.hour != 0 || dt.minute != 0 || dt.second != 0 || dt.millisecond != 0) {
        out += ' ';
        out += platform::FormatDateTime(locale.longTimeFormat, dt);
    }
    return out;
}

}  // namespace

std::string CellText(const VariantView& value) noexcept {
    try {
        switch (value.type) {
            case VarType::Null:
            case VarType::Empty: return {};
            case VarType::Boolean: return value.boolean ? "True" : "False";
            case VarType::Integer: return std::to_string(value.integer);
            case VarType::Double: return FloatToStrGeneral(value.number, platform::Locale().decimalSeparator);
            case VarType::DateTime: return DateTimeText(value.number);
            case VarType::WideString:
            // Both string kinds are read from the view's wide text and converted to 8 bits.
            case VarType::AnsiString: return platform::WideToAnsi(value.wide);
        }
    } catch (const std::exception&) {
    }
    return {};
}

}  // namespace lorvane::spreadsheets
