/*
 * Keeps a date in a masked line edit whose field order follows a DateOrder. SetOrder builds the
 * input mask and rewrites any date already shown; Date splits the shown text at the separator and
 * reads the fields in that order; SetDate writes zero-padded fields back. On leaving for another
 * control, a text that is neither blank nor a valid date is reported through invalidDateLeft.
 */
#include "app/gui/dateedit.h"

#include <QFocusEvent>

#include "app/gui/focusleave.h"

namespace lorvane {

// Only the first two characters decide: "mm/dd/yyyy hh:nn" gives MonthDayYear, while "yyyy-mm-dd"
// or "d/m/yy" falls to YearMonthDay.
DateOrder DateOrderOf(const std::string& dateTimeFormat) {
    if (dateTimeFormat.rfind("mm", 0) == 0) return DateOrder::MonthDayYear;
    if (dateTimeFormat.rfind("dd", 0) == 0) return DateOrder::DayMonthYear;
    return DateOrder::YearMonthDay;
}

TDateEdit::TDateEdit(QWidget* parent) : QLineEdit(parent) { SetOrder(DateOrder::MonthDayYear, '/'); }

void TDateEdit::SetOrder(DateOrder order, char separator) {
    // Read under the old order and separator before they change, so the same date is written back
    // in the new layout.
    const std::optional<QDate> keep = Date();
    order_ = order;
    separator_ = separator;
    // The backslash makes the mask take the separator as a literal character.
    const QString sep = QStringLiteral("\\") + QLatin1Char(separator);
    const QString two = QStringLiteral("99");
    const QString four = QStringLiteral("9999");
    QString mask;
    switch (order) {
        case DateOrder::MonthDayYear:
        case DateOrder::DayMonthYear: mask = two + sep + two + sep + four; break;
        case DateOrder::YearMonthDay: mask = four + sep + two + sep + two; break;
    }
    // The "; " makes unfilled places show as spaces, which Date trims and IsBlank ignores.
    setInputMask(mask + QStringLiteral("; "));
    if (keep) SetDate(*keep);
}

bool TDateEdit::IsBlank() const {
    for (const QChar c : text()) {
        if (c.isDigit()) return false;
    }
    return true;
}

std::optional<QDate> TDateEdit::Date() const {
    const QStringList parts = displayText().split(QLatin1Char(separator_));
    if (parts.size() != 3) return std::nullopt;
    int n[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        n[i] = parts[i].trimmed().toInt(&ok);
        if (!ok) return std::nullopt;
    }
    int y = 0;
    int m = 0;
    int d = 0;
    switch (order_) {
        case DateOrder::MonthDayYear: m = n[0], d = n[1], y = n[2]; break;
        case DateOrder::DayMonthYear: d = n[0], m = n[1], y = n[2]; break;
        case DateOrder::YearMonthDay: y = n[0], m = n[1], d = n[2]; break;
    }
    const QDate date(y, m, d);
    if (!date.isValid() || y < 1) return std::nullopt;
    return date;
}

void TDateEdit::SetDate(const QDate& date) {
    const QString sep{QLatin1Char(separator_)};
    const QString dd = QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
    const QString mm = QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
    const QString yyyy = QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
    switch (order_) {
        case DateOrder::MonthDayYear: setText(mm + sep + dd + sep + yyyy); break;
        case DateOrder::DayMonthYear: setText(dd + sep + mm + sep + yyyy); break;
        case DateOrder::YearMonthDay: setText(yyyy + sep + mm + sep + dd); break;
    }
}

void TDateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // A blank field is allowed, so only a partly or wrongly filled one is reported, with its
    // spaces trimmed.
    if (LeftForAnotherControl(this, *event) && !IsBlank() && !Date()) emit invalidDateLeft(displayText().trimmed());
}

}  // namespace lorvane
