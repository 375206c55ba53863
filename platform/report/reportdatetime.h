// The date and time a report's page header shows: the locale's short date
// and short time ("ddddd t").
#pragma once

#include <QDateTime>
#include <string>
#include <string_view>

namespace lorvane::platform::report {

// The short time picture: the long time picture without its seconds.
std::string ShortTimePicture(std::string_view longTime);

QString ShortDateTimeText(const QDateTime& when);

}  // namespace lorvane::platform::report
