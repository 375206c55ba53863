// The report engine: a template over one table, report variables, a
// prepare step that lays out the pages, painting onto any paged device,
// the preview window, printing and the export filters.
#pragma once

#include <QDateTime>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/report/memtable.h"
#include "platform/report/preparedreport.h"

class QPagedPaintDevice;
class QPrinter;
class QWidget;

namespace lorvane::platform::report {

enum class TTemplate {
    // The file list: Letter landscape, one row per record of the files table.
    FileList,
    // The matches: Letter portrait, grouped by FileName, growing rich-text rows.
    Matches,
};

// The export filters, numbered as the save dialog's filter list.
enum class TExportFilter { Text = 1, Rtf = 2, Pdf = 3, Csv = 4, Xls = 5, Html = 6 };

// A string literal of the report's expressions: the text in single quotes,
// every single quote inside doubled.
QString QuotedStr(const QString& text);
// The text of such a literal; nullopt when the expression is not one.
std::optional<QString> EvaluateStringLiteral(const QString& expression);

class TReport {
public:
    TReport(TTemplate kind, const TMemTable& data);

    TTemplate Kind() const { return kind_; }

    // Variables are expressions; only string literals are understood, and
    // anything else shows as it stands.
    void SetVariable(const std::string& name, const QString& expression);
    QString Variable(const std::string& name) const;
    // Copies every variable of `other`.
    void CopyVariables(const TReport& other) { variables_ = other.variables_; }

    // What the page header shows as the current date and time (tests fix it).
    void SetClock(std::function<QDateTime()> clock) { clock_ = std::move(clock); }

    // Lays the pages out afresh from the table; an earlier preparation is
    // discarded.
    void PrepareReport();
    bool Prepared() const { return prepared_.has_value(); }
    // Throws std::logic_error before PrepareReport.
    const TPreparedReport& Pages() const;

    // Paints the prepared pages onto a paged device (a printer or a PDF
    // writer); the device's page layout is set to the report's paper.
    void Render(QPagedPaintDevice& device) const;
    // Prints through the printer as it is set up; false when painting failed.
    bool Print(QPrinter& printer) const;
    // The preview window, modal, at 100 %; returns when the user closes it.
    void ShowPreview(QWidget* parent) const;
    // The print dialog, then printing; false when the user cancelled.
    bool PrintWithDialog(QWidget* parent) const;

    // Writes the prepared report to `fileName` through a filter. The file is
    // written beside its final name and renamed over it, so an existing file
    // is kept whole when the export fails. Throws std::runtime_error.
    void Export(TExportFilter filter, const QString& fileName) const;

private:
    TPreparedReport LayOutFileList(const QString& heading, const QString& now) const;
    TPreparedReport LayOutMatches(const QString& heading, const QString& now) const;

    TTemplate kind_;
    const TMemTable& data_;
    std::map<std::string, QString> variables_;
    std::function<QDateTime()> clock_;
    std::optional<TPreparedReport> prepared_;
};

}  // namespace lorvane::platform::report
