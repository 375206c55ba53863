// The dialogs the print window opens besides message boxes: the save
// dialog of an export, the preview window and the print dialog. Behind an
// interface so that tests answer them without a modal loop.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

namespace lorvane::platform::report {
class TReport;
}

namespace lorvane {

struct TSaveChoice {
    QString fileName;
    int filterIndex = 1;  // 1-based, as the filter list is given
};

class TPrintDialogs {
public:
    virtual ~TPrintDialogs() = default;
    // A save dialog that asks before overwriting; nullopt when cancelled.
    virtual std::optional<TSaveChoice> SaveFile(QWidget* parent, const QString& title, const QStringList& filters,
                                                const QString& defaultExt) = 0;
    // The prepared report in the preview window, until the user closes it.
    virtual void Preview(QWidget* parent, const platform::report::TReport& report) = 0;
    // The print dialog, then the prepared report on the chosen printer.
    virtual void Print(QWidget* parent, const platform::report::TReport& report) = 0;
};

// The real dialogs.
std::shared_ptr<TPrintDialogs> DesktopPrintDialogs();

}  // namespace lorvane
