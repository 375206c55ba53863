// Measuring and drawing the reports' texts device-independently: fonts are
// sized in hundredths of a millimetre, so a layout made once is the same on
// the screen, the printer and in a PDF.
#pragma once

#include <QFont>
#include <QRectF>
#include <QString>
#include <vector>

#include "platform/report/memtable.h"

class QPainter;

namespace lorvane::platform::report {

inline constexpr double kUnitsPerMm = 100.0;

QFont ReportFont(double points, bool bold);

// Height in mm of `text` wrapped into `widthMm` (one line when not wrapped).
double TextHeightMm(const QString& text, const std::vector<TRichRun>& runs, double points, bool bold, double widthMm,
                    bool wrap);

// Width in mm of `text` on one line.
double TextWidthMm(const QString& text, double points, bool bold);

struct TReportText;
// The box a text is drawn in (mm): its own box, or for a text that is not
// clipped and does not fit, the box widened to the text's width on the side
// away from its alignment.
QRectF DrawingBox(const TReportText& t);
// The box of an unwrapped text widened, as above, to the whole text's width
// whether it is clipped or not; a wrapped text's own box.
QRectF WholeTextBox(const TReportText& t);
// Draws one text box with its alignment; the painter works in hundredths of
// a millimetre.
void DrawReportText(QPainter& painter, const TReportText& t);

// The lines a text shows when it is wrapped into `columns` characters (a
// word longer than a line is broken); one line when columns is not positive.
std::vector<QString> WrapToColumns(const QString& text, int columns);

}  // namespace lorvane::platform::report
