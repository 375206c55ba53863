/*
 * Collects the bands of a prepared report as rows of texts, left to right, for all the export
 * filters. Also orders a text's rich runs, estimates plain-text columns and cuts a text to a
 * width.
 */
#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "platform/report/exportfilters.h"
#include "platform/report/textmetrics.h"
#include "platform/text/cp1252.h"

namespace lorvane::platform::report {

std::vector<TExportRow> ExportRows(const TPreparedReport& r, bool keepEmpty) {
    std::vector<TExportRow> rows;
    for (size_t p = 0; p < r.pages.size(); ++p) {
        for (const TReportBand& band : r.pages[p].bands) {
            if (band.texts.empty() && !keepEmpty) continue;
            TExportRow row;
            row.kind = band.kind;
            row.page = static_cast<int>(p);
            for (const TReportText& t : band.texts) row.texts.push_back(&t);
            // The stable sort keeps band order for boxes that share a left edge. The pointers
            // refer into `r` and stay valid only while it is unchanged.
            std::stable_sort(row.texts.begin(), row.texts.end(),
                             [](const TReportText* a, const TReportText* b) { return a->box.x() < b->box.x(); });
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::string AnsiBytes(const QString& text) { return platform::WideToAnsi(text.toStdU16String()); }

std::vector<TRichRun> OrderedRuns(const TReportText& t) {
    std::vector<TRichRun> runs = t.runs;
    std::stable_sort(runs.begin(), runs.end(),
                     [](const TRichRun& a, const TRichRun& b) { return a.offset < b.offset; });
    std::vector<TRichRun> out;
    int at = 0;
    for (const TRichRun& r : runs) {
        // Overlaps are dropped: with runs (0,5) and (3,4), the second starts at 3, before 5, and
        // is skipped. Empty runs and runs past the text's end are skipped too.
        if (r.offset < at || r.length <= 0 || r.offset + r.length > t.text.size()) continue;
        out.push_back(r);
        at = r.offset + r.length;
    }
    return out;
}

int TextColumns(double mm) {
    // About the mean advance of Arial at 9 and 10 points.
    constexpr double kMmPerColumn = 2.0;
    // The small epsilon keeps a quotient that lands just under a whole number, such as 20 mm, from
    // dropping to 9 columns.
    return static_cast<int>(std::floor(mm / kMmPerColumn + 1e-6));
}

QString FitToWidth(const QString& text, double points, bool bold, double widthMm) {
    const QFontMetricsF fm(ReportFont(points, bold));
    const double limit = widthMm * kUnitsPerMm;
    if (fm.horizontalAdvance(text) <= limit) return text;
    qsizetype lo = 0;
    qsizetype hi = text.size();
    // A binary search for the longest prefix that fits. Rounding `mid` up keeps `lo = mid` moving
    // forward.
    while (lo < hi) {
        const qsizetype mid = (lo + hi + 1) / 2;
        if (fm.horizontalAdvance(text.left(mid)) <= limit) {
            lo = mid;
        } else {
            hi = mid - 1;
        }
    }
    // Never ends the cut between the halves of a surrogate pair.
    if (lo > 0 && text.at(lo - 1).isHighSurrogate()) --lo;
    return text.left(lo);
}

}  // namespace lorvane::platform::report
