#include "app/gui/application.h"

#include <QCollator>
#include <QCoreApplication>
#include <QLocale>
#include <QString>
#include <memory>

#include "app/gui/altletters.h"
#include "platform/locale/locale.h"
#include "platform/text/cp1252.h"

namespace lorvane {
namespace {

char FirstAnsiChar(const QString& s, char fallback) {
    if (s.isEmpty()) return fallback;
    const int b = platform::WideToAnsiChar(s.at(0).unicode());
    return b < 0 ? fallback : static_cast<char>(b);
}

// Qt's picture letters are Windows' except the am/pm marker.
std::string ToWindowsPicture(QString qt) {
    qt.replace(QStringLiteral("AP"), QStringLiteral("tt")).replace(QStringLiteral("ap"), QStringLiteral("tt"));
    qt.replace(QStringLiteral("A"), QStringLiteral("tt")).replace(QStringLiteral("a"), QStringLiteral("tt"));
    return qt.toStdString();
}

}  // namespace

void SetUpApplication(QCoreApplication& app) {
    QCoreApplication::setApplicationName(QStringLiteral("Lorvane"));
    DropUntakenAltLetters(app);
}

char GroupSeparatorByte(const QString& group, char decimal) {
    // A separator that has no byte (fr_FR's narrow no-break space), or that
    // would read as the decimal separator, is written as a blank.
    const int b = group.size() == 1 ? platform::WideToAnsiChar(group.at(0).unicode()) : -1;
    if (b < 0 || static_cast<char>(b) == decimal) return ' ';
    return static_cast<char>(b);
}

void InstallSystemLocale() { InstallLocale(QLocale::system()); }

void InstallLocale(const QLocale& loc) {
    platform::LocaleInfo info;
    info.decimalSeparator = FirstAnsiChar(loc.decimalPoint(), '.');
    info.thousandSeparator = GroupSeparatorByte(loc.groupSeparator(), info.decimalSeparator);
    QString date = loc.dateFormat(QLocale::ShortFormat);
    // The program's dates are numeric with one separator. A locale whose
    // short date spells the month or has no separator (the C locale gives
    // "d MMM yyyy") gets the ISO order instead.
    QChar separator;
    for (const QChar c : date) {
        if (!c.isLetter()) {
            separator = c;
            break;
        }
    }
    if (date.contains(QStringLiteral("MMM")) || separator.isNull() || separator.isSpace()) {
        date = QStringLiteral("yyyy-MM-dd");
        separator = QLatin1Char('-');
    }
    info.dateSeparator = FirstAnsiChar(QString(separator), '/');
    const QString time = loc.timeFormat(QLocale::LongFormat);
    for (const QChar c : time) {
        if (!c.isLetter()) {
            info.timeSeparator = FirstAnsiChar(QString(c), ':');
            break;
        }
    }
    info.shortDateFormat = date.toStdString();
    info.longTimeFormat = ToWindowsPicture(loc.timeFormat(QLocale::LongFormat).remove(QStringLiteral(" t")));
    info.amDesignator = loc.amText().toStdString();
    info.pmDesignator = loc.pmText().toStdString();
    auto collator = std::make_shared<QCollator>(loc);
    collator->setCaseSensitivity(Qt::CaseInsensitive);
    info.collate = [collator](std::string_view a, std::string_view b) {
        return collator->compare(QString::fromUtf8(a.data(), static_cast<qsizetype>(a.size())),
                                 QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())));
    };
    platform::SetLocale(std::move(info));
}

}  // namespace lorvane
