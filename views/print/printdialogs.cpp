/*
 * Provides the real save, preview and print dialogs behind TPrintDialogs. The save dialog keeps
 * its default suffix in step with the filter the user picks, and reports the picked filter as a
 * 1-based index. Preview and print hand the report to its own preview and print calls.
 */
#include "views/print/printdialogs.h"

#include <QFileDialog>

#include "platform/report/report.h"

namespace lorvane {
namespace {

// The extension a filter such as "PDF files (*.pdf)" stands for.
QString FilterExtension(const QString& filter) {
    // The last "*." counts: "Web pages (*.htm *.html)" gives "html)", cut at ')' to "html"; a
    // filter without "*." gives empty.
    const qsizetype star = filter.lastIndexOf(QStringLiteral("*."));
    if (star < 0) return {};
    QString ext = filter.mid(star + 2);
    const qsizetype end = ext.indexOf(QLatin1Char(')'));
    return end < 0 ? ext : ext.left(end);
}

class TDesktopPrintDialogs final : public TPrintDialogs {
public:
    std::optional<TSaveChoice> SaveFile(QWidget* parent, const QString& title, const QStringList& filters,
                                        const QString& defaultExt) override {
        QFileDialog dlg(parent, title);
        dlg.setAcceptMode(QFileDialog::AcceptSave);
        dlg.setFileMode(QFileDialog::AnyFile);
        dlg.setNameFilters(filters);
        dlg.setDefaultSuffix(defaultExt);
        // A name typed without an extension gets the chosen type's.
        QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, defaultExt](const QString& f) {
            const QString ext = FilterExtension(f);
            // A filter with no extension falls back to the caller's default suffix.
            dlg.setDefaultSuffix(ext.isEmpty() ? defaultExt : ext);
        });
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return std::nullopt;
        const int index = static_cast<int>(filters.indexOf(dlg.selectedNameFilter()));
        // A selected filter missing from the list (index -1) falls back to 1; otherwise index 0
        // becomes 1.
        return TSaveChoice{dlg.selectedFiles().constFirst(), index < 0 ? 1 : index + 1};
    }

    void Preview(QWidget* parent, const platform::report::TReport& report) override { report.ShowPreview(parent); }

    void Print(QWidget* parent, const platform::report::TReport& report) override { report.PrintWithDialog(parent); }
};

}  // namespace

std::shared_ptr<TPrintDialogs> DesktopPrintDialogs() { return std::make_shared<TDesktopPrintDialogs>(); }

}  // namespace lorvane
