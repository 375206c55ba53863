// A date typed into a masked line edit: day, month and a four-digit year
// in the order of the date-time display format. It may be left blank.
#pragma once

#include <QDate>
#include <QLineEdit>
#include <optional>

namespace lorvane {

enum class DateOrder { MonthDayYear, DayMonthYear, YearMonthDay };

// The order of a date-time display format ("mm/dd/yyyy...", "dd/mm/...",
// "yyyy/..."); year first for any other.
DateOrder DateOrderOf(const std::string& dateTimeFormat);

class TDateEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TDateEdit(QWidget* parent = nullptr);

    void SetOrder(DateOrder order, char separator);
    DateOrder Order() const { return order_; }

    // No digit typed.
    bool IsBlank() const;
    // The date, or nullopt when blank or not a valid date.
    std::optional<QDate> Date() const;
    void SetDate(const QDate& date);

signals:
    // Left for another control of the window with a text that is not a date.
    void invalidDateLeft(const QString& text);

protected:
    void focusOutEvent(QFocusEvent* event) override;

private:
    DateOrder order_ = DateOrder::MonthDayYear;
    char separator_ = '/';
};

}  // namespace lorvane
