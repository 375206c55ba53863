/*
 * Fills a workbook's property fields from two sources. OLE property values are routed by
 * SetSummaryField to a local Setter that turns each Variant into text, a count or a serial. .xlsx
 * XML elements are matched by exact name against two tables of member pointers. A conversion that
 * fails or overflows gives 0 instead of an error, so one bad property never stops the rest. The
 * date helpers build serials with EncodeDateSerial and EncodeTimeFraction, and file times go
 * through the local time zone.
 */
#include "spreadsheets/common/summaryinfo.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "platform/storage/summaryfields.h"
#include "spreadsheets/model/celltext.h"
#include "spreadsheets/model/serialdate.h"

namespace lorvane::spreadsheets {
namespace {

int32_t ToInteger(const Variant& v) {
    switch (v.Type()) {
        case VarType::Integer:
            // An integer outside int32_t gives 0 instead of wrapping.
            if (v.AsInteger() > std::numeric_limits<int32_t>::max() ||
                v.AsInteger() < std::numeric_limits<int32_t>::min())
                return 0;
            return static_cast<int32_t>(v.AsInteger());
        case VarType::Double:
        case VarType::DateTime: {
            // Rounding follows the current mode, to nearest-even by default, so 2.5 gives 2. NaN
            // fails the range test because every comparison with it is false.
            const double r = std::nearbyint(v.AsDouble());
            if (!(r >= std::numeric_limits<int32_t>::min() && r <= std::numeric_limits<int32_t>::max())) return 0;
            return static_cast<int32_t>(r);
        }
        // True becomes -1, false 0.
        case VarType::Boolean: return v.AsBoolean() ? -1 : 0;
        default: return 0;
    }
}

double ToDouble(const Variant& v) {
    // Only numeric kinds carry a number; text and other kinds give 0.
    switch (v.Type()) {
        case VarType::Integer: return static_cast<double>(v.AsInteger());
        case VarType::Double:
        case VarType::DateTime: return v.AsDouble();
        default: return 0;
    }
}

// A decimal integer with an optional sign; 0 when the text is not one or
// does not fit.
int32_t DecimalOrZero(std::string_view s) {
    size_t i = 0;
    bool negative = false;
    // A lone sign or empty text reaches the i == s.size() test and gives 0.
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    if (i == s.size()) return 0;
    int64_t n = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9') return 0;
        n = n * 10 + (s[i] - '0');
        // The running value may reach 2^31 so that "-2147483648" fits. Stopping there also keeps n
        // far from int64 overflow.
        if (n > static_cast<int64_t>(std::numeric_limits<int32_t>::max()) + 1) return 0;
    }
    n = negative ? -n : n;
    // After the sign is applied, "+2147483648" is still above INT32_MAX and gives 0.
    if (n > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(n);
}

// Digits at 1-based positions [from, from + count); 0 when missing or not a
// number.
int Field(std::string_view s, size_t from, size_t count) {
    // from is 1-based: for text of length 10, Field(s, 9, 2) needs 9 - 1 + 2 = 10 characters and
    // reads s[8] and s[9].
    if (s.size() < from - 1 + count) return 0;
    int v = 0;
    for (size_t k = 0; k < count; ++k) {
        const char c = s[from - 1 + k];
        if (c < '0' || c > '9') return 0;
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

void TLVISummaryInformation::SetOleProperty(int propertyId, const Variant& value, bool documentSet) {
    // Setter binds the one value so that SetSummaryField can call the member that fits the field's
    // type. EditTime and Count both go through ToInteger, and Date takes the value's number as it
    // stands.
    struct Setter {
        const Variant& value;
        void Text(std::string& field) const { field = CellText(value); }
        void Count(int32_t& field) const { field = ToInteger(value); }
        void Date(double& field) const { field = ToDouble(value); }
        void EditTime(int32_t& field) const { field = ToInteger(value); }
    };
    // A negative id becomes a large unsigned value that matches no case and is ignored.
    platform::storage::SetSummaryField(*this, static_cast<uint32_t>(propertyId), documentSet, Setter{value});
}

void TLVISummaryInformation::SetXmlProperty(std::string_view name, std::string_view value) {
    struct TextEntry {
        std::string_view name;
        std::string TLVISummaryInformation::*field;
    };
    struct NumberEntry {
        std::string_view name;
        int32_t TLVISummaryInformation::*field;
    };
    static const TextEntry kTexts[] = {
        {"Template", &TLVISummaryInformation::Template},
        {"Application", &TLVISummaryInformation::AppName},
        {"Company", &TLVISummaryInformation::Company},
        {"dc:title", &TLVISummaryInformation::Title},
        {"dc:subject", &TLVISummaryInformation::Subject},
        {"dc:creator", &TLVISummaryInformation::Author},
        {"cp:keywords", &TLVISummaryInformation::Keywords},
        {"dc:description", &TLVISummaryInformation::Comments},
        {"cp:lastModifiedBy", &TLVISummaryInformation::LastAuthor},
        {"cp:revision", &TLVISummaryInformation::RevNumber},
    };
    static const NumberEntry kNumbers[] = {
        {"TotalTime", &TLVISummaryInformation::EditTime},
        {"Pages", &TLVISummaryInformation::PageCount},
        {"Words", &TLVISummaryInformation::WordCount},
        {"Characters", &TLVISummaryInformation::CharCount},
        {"Lines", &TLVISummaryInformation::LineCount},
        {"Paragraphs", &TLVISummaryInformation::ParagraphCount},
        {"CharactersWithSpaces", &TLVISummaryInformation::CharCount2},
    };
    // No name appears twice across the two tables, so the first match returns. Text is copied byte
    // for byte and numbers go through DecimalOrZero.
    for (const TextEntry& e : kTexts)
        if (e.name == name) {
            this->*e.field = std::string(value);
            return;
        }
    for (const NumberEntry& e : kNumbers)
        if (e.name == name) {
            this->*e.field = DecimalOrZero(value);
            return;
        }
    // Only these two names are read as dates; any other unlisted name changes nothing.
    if (name == "dcterms:created") Created = IsoTextToDateTime(value);
    if (name == "dcterms:modified") LastSaved = IsoTextToDateTime(value);
}

double IsoTextToDateTime(std::string_view text) {
    const int year = Field(text, 1, 4);
    const int month = Field(text, 6, 2);
    const int day = Field(text, 9, 2);
    double date = 0;
    // With month or day out of range the date part stays 0, yet the time is still read and
    // combined. A date in range that does not exist makes EncodeDateSerial fail and returns 0.
    if (month >= 1 && month <= 12 && day >= 1 && day <= 31 && !EncodeDateSerial(year, month, day, date)) return 0;
    double time = 0;
    // Missing time fields read as 0, so a date-only text gives midnight.
    if (!EncodeTimeFraction(Field(text, 12, 2), Field(text, 15, 2), Field(text, 18, 2), 0, time)) return 0;
    return CombineDateTime(date, time);
}

double FileTimeToDateTimeValue(uint64_t fileTime) {
    // 100 ns units between 1601-01-01 and 1970-01-01.
    constexpr uint64_t kUnixEpoch = 116444736000000000ull;
    // Times before 1970 give 0 too, not only years before 1980.
    if (fileTime < kUnixEpoch) return 0;
    // Integer division drops sub-second units. The time_t bound keeps the cast from narrowing.
    const uint64_t seconds = (fileTime - kUnixEpoch) / 10000000ull;
    if (seconds > static_cast<uint64_t>(std::numeric_limits<time_t>::max())) return 0;
    const time_t t = static_cast<time_t>(seconds);
    std::tm local{};
    // Converts with the process's local time zone, so the same file time can give different
    // serials on different machines.
    if (!localtime_r(&t, &local)) return 0;
    const int year = local.tm_year + 1900;
    if (year < 1980 || year > 2107) return 0;
    // Odd seconds round down, 59 becoming 58, because the integer division drops the remainder.
    double date = 0, time = 0;
    // A DOS time holds seconds in steps of two.
    if (!EncodeDateSerial(year, local.tm_mon + 1, local.tm_mday, date) ||
        !EncodeTimeFraction(local.tm_hour, local.tm_min, local.tm_sec / 2 * 2, 0, time))
        return 0;
    return date + time;
}

}  // namespace lorvane::spreadsheets
