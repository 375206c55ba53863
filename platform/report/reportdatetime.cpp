/*
 * Builds the page header's date-and-time text: the locale's short date picture and a short time
 * picture derived from the long one by dropping its seconds, both formatted by the locale service
 * and joined by one space.
 */
#include "platform/report/reportdatetime.h"

#include "platform/locale/locale.h"

namespace lorvane::platform::report {

std::string ShortTimePicture(std::string_view longTime) {
    std::string out;
    size_t i = 0;
    while (i < longTime.size()) {
        const char c = longTime[i];
        // A quoted literal is copied through unchanged, quotes included, so an 's' inside it
        // survives; an unclosed quote runs to the end of the picture.
        if (c == '\'' || c == '"') {
            const size_t end = longTime.find(c, i + 1);
            const size_t stop = end == std::string_view::npos ? longTime.size() : end + 1;
            out.append(longTime.substr(i, stop - i));
            i = stop;
            continue;
        }
        // ":ss" goes with its separator; seconds standing alone go by themselves.
        if (c == ':' && i + 1 < longTime.size() && longTime[i + 1] == 's') {
            ++i;
            continue;
        }
        if (c == 's') {
            ++i;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

QString ShortDateTimeText(const QDateTime& when) {
    const platform::LocaleInfo& loc = platform::Locale();
    const QDate d = when.date();
    const QTime t = when.time();
    // Milliseconds are passed along too, for any picture that shows them.
    const platform::DateTime dt{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
    const std::string text = platform::FormatDateTime(loc.shortDateFormat, dt) + " " +
                             platform::FormatDateTime(ShortTimePicture(loc.longTimeFormat), dt);
    // The locale service keeps its texts (the am/pm designators) in UTF-8.
    return QString::fromStdString(text);
}

}  // namespace lorvane::platform::report
