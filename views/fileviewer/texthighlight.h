// Colours ranges of a plain-text document without editing it: the ranges
// become formats of the blocks' layouts (as a syntax highlighter sets them),
// so thousands of matches in a text of several megabytes cost one pass and
// leave the text, the undo history and the selection alone.
#pragma once

#include <QColor>
#include <vector>

class QTextDocument;

namespace lorvane {

struct TTextRange {
    int start = 0;  // document position
    int length = 0;
};

// Gives the characters of every range (sorted by start, not overlapping)
// the foreground `color`; a range may run over line breaks.
void HighlightRanges(QTextDocument& doc, const std::vector<TTextRange>& ranges, const QColor& color);

// The highlight colour at document position `pos`, invalid when none.
QColor HighlightAt(const QTextDocument& doc, int pos);

}  // namespace lorvane
