/*
 * Decodes OLE property-set values into the summary fields and turns FILETIME stamps into the
 * readers' date-time values. SetProperty wraps the raw bytes in a Setter with one method per kind
 * of value (text, count, date and edit time) and hands it to SetSummaryField with the id and the
 * set flag. The number decoders leave a field unchanged when the bytes are too short for their
 * type, so a short property does not stop a load.
 */
#include "documents/base/summaryinfo.h"

#include <ctime>

#include "platform/storage/summaryfields.h"

namespace lorvane::documents {
namespace {

// 100-ns intervals between 1601-01-01 and 1970-01-01.
constexpr uint64_t kUnixEpochAsFileTime = 116444736000000000ULL;

bool FileTimeToLocal(uint64_t fileTime, std::tm& out) {
    // The stamp is cut to whole seconds since 1970 before the subtraction, dropping any fraction
    // of a second. For example, 116444736000000000 gives 0.
    const auto seconds =
        static_cast<int64_t>(fileTime / 10000000ULL) - static_cast<int64_t>(kUnixEpochAsFileTime / 10000000ULL);
    const auto t = static_cast<std::time_t>(seconds);
    // The reentrant localtime_r fills the caller's tm rather than a shared one; it returns null
    // when the time cannot be represented.
    return ::localtime_r(&t, &out) != nullptr;
}

std::string ZeroTerminated(std::string_view v) {
    const auto end = v.find('\0');
    // The text up to the first NUL, or the whole value when it holds none.
    return std::string(end == std::string_view::npos ? v : v.substr(0, end));
}

bool Int32(std::string_view v, int32_t& out) {
    if (v.size() < 4) return false;
    const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(v[i])); };
    // The bytes are put together little-endian whatever the host order, so 01 00 00 00 gives 1.
    out = static_cast<int32_t>(b(0) | (b(1) << 8) | (b(2) << 16) | (b(3) << 24));
    return true;
}

bool FileTime(std::string_view v, uint64_t& out) {
    if (v.size() < 8) return false;
    out = 0;
    // The value is built from byte 7 down to byte 0, so byte 0 ends up lowest, which makes it
    // little-endian.
    for (size_t i = 8; i-- > 0;) out = (out << 8) | static_cast<unsigned char>(v[i]);
    return true;
}

void SetInt(std::string_view v, int32_t& field) {
    int32_t x = 0;
    if (Int32(v, x)) field = x;
}

void SetDate(std::string_view v, TDateTimeValue& field) {
    uint64_t ft = 0;
    if (FileTime(v, ft)) field = FileTimeToDateTimeValue(ft);
}

}  // namespace

TDateTimeValue FileTimeToDateTimeValue(uint64_t fileTime) {
    std::tm tm{};
    if (!FileTimeToLocal(fileTime, tm)) return 0;
    const int year = tm.tm_year + 1900;
    // Years outside the MS-DOS range give 0 rather than a date.
    if (year < 1980 || year > 2107) return 0;
    TDateTimeValue v = 0;
    // MS-DOS times keep seconds in 2-second steps.
    if (!EncodeDateTimeValue(year, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, (tm.tm_sec / 2) * 2, v)) return 0;
    return v;
}

int32_t FileTimeLocalMinute(uint64_t fileTime) {
    std::tm tm{};
    if (!FileTimeToLocal(fileTime, tm)) return 0;
    return tm.tm_min;
}

void TLVWordSummaryInformation::SetProperty(uint32_t propId, std::string_view value, bool isDocumentSummary) {
    struct Setter {
        std::string_view value;
        void Text(std::string& field) const { field = ZeroTerminated(value); }
        void Count(int32_t& field) const { SetInt(value, field); }
        void Date(TDateTimeValue& field) const { SetDate(value, field); }
        void EditTime(int32_t& field) const {
            uint64_t ft = 0;
            // The edit-time field gets only the minute of the stamp read as local time, 0 to 59.
            if (FileTime(value, ft)) field = FileTimeLocalMinute(ft);
        }
    };
    platform::storage::SetSummaryField(*this, propId, isDocumentSummary, Setter{value});
}

}  // namespace lorvane::documents
