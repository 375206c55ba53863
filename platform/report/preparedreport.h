// A prepared report: its pages with every text box and line placed, in
// millimetres from the top left corner of the paper. Painting, preview,
// printing and every export work from this one layout.
#pragma once

#include <QLineF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <vector>

#include "platform/report/memtable.h"

namespace lorvane::platform::report {

enum class TBandKind { PageHeader, ColumnHeader, GroupHeader, Data, GroupFooter };

struct TReportText {
    QRectF box;  // mm
    QString text;
    std::vector<TRichRun> runs;
    double points = 10;
    bool bold = false;
    bool alignRight = false;
    // Wrapped text grows its band; unwrapped text is cut by its box.
    bool wrap = false;
    // A field that holds a count, a size or a line number: exports that know
    // cell types store it as a number when it reads as one. Every other text
    // stays text, digits or not (a file named 007).
    bool number = false;
    // An unwrapped text that is not clipped shows whole: it runs past its
    // box on the side away from its alignment. The box still places it.
    bool clipped = true;
};

struct TReportBand {
    TBandKind kind = TBandKind::Data;
    double top = 0;     // mm
    double height = 0;  // mm
    std::vector<TReportText> texts;
    std::vector<QLineF> lines;  // mm, drawn 0.26 mm wide (one point at 96 dpi)
};

struct TReportPage {
    std::vector<TReportBand> bands;
};

struct TMarginsMm {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

struct TPreparedReport {
    QSizeF paper;  // mm, as the page is oriented
    bool landscape = false;
    TMarginsMm margins;
    std::vector<TReportPage> pages;
};

}  // namespace lorvane::platform::report
