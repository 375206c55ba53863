// The export filters: each turns a prepared report into the bytes of one
// file. They share the walk over the pages' bands (a band is one row of the
// output) and never write files themselves.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>
#include <vector>

#include "platform/report/preparedreport.h"

namespace lorvane::platform::report {

// The texts of one band, left to right.
struct TExportRow {
    TBandKind kind = TBandKind::Data;
    int page = 0;  // 0-based
    std::vector<const TReportText*> texts;
};
// Every band that holds text, page by page; with `keepEmpty` the bands
// without text (the gaps after the groups) too, as rows without texts.
std::vector<TExportRow> ExportRows(const TPreparedReport& r, bool keepEmpty = false);

// Windows-1252 bytes of a text; characters outside the code page become '?'.
std::string AnsiBytes(const QString& text);

// Plain text: no page breaks, no frames, no empty lines; CR LF line ends.
QByteArray ExportText(const TPreparedReport& r);
// Comma-separated values, a record per band; fields quoted as needed.
QByteArray ExportCsv(const TPreparedReport& r);
// HTML with the pages at their printed size, nothing centred, no background.
QByteArray ExportHtml(const TPreparedReport& r);
// RTF laid out like the printed pages, page headers written as text.
QByteArray ExportRtf(const TPreparedReport& r);
// An Excel 97-2003 workbook (BIFF8 in a compound file), one sheet.
QByteArray ExportXls(const TPreparedReport& r);

// The document information a PDF export carries.
struct TPdfInfo {
    QString title;
    QString author;
    QString creator;
    QString subject;
};
// Appends an incremental update to a PDF that replaces its document
// information dictionary; throws std::runtime_error when the file's trailer
// cannot be read.
QByteArray WithPdfInfo(const QByteArray& pdf, const TPdfInfo& info);

// The runs of a text in order, overlaps dropped.
std::vector<TRichRun> OrderedRuns(const TReportText& t);

// The column count of a text box in the plain-text export.
int TextColumns(double mm);

// The longest start of `text` that fits in `widthMm` in the box's font.
QString FitToWidth(const QString& text, double points, bool bold, double widthMm);

}  // namespace lorvane::platform::report
