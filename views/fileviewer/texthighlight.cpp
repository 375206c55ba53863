#include "views/fileviewer/texthighlight.h"

#include <QList>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

namespace lorvane {

void HighlightRanges(QTextDocument& doc, const std::vector<TTextRange>& ranges, const QColor& color) {
    if (ranges.empty()) return;
    QTextCharFormat format;
    format.setForeground(color);

    QTextBlock block;
    QList<QTextLayout::FormatRange> formats;
    // Only the coloured blocks are laid out again, as a syntax highlighter
    // has them: marking the whole document would lay out every line of a
    // large file.
    auto flush = [&] {
        if (block.isValid() && !formats.isEmpty()) {
            block.layout()->setFormats(formats);
            doc.markContentsDirty(block.position(), block.length());
        }
        formats.clear();
    };
    for (const TTextRange& r : ranges) {
        int pos = r.start;
        const int end = r.start + r.length;
        while (pos < end) {
            if (!block.isValid() || pos < block.position() || pos >= block.position() + block.length()) {
                const QTextBlock next = doc.findBlock(pos);
                if (!next.isValid()) break;  // past the end of the text
                flush();
                block = next;
                formats = block.layout()->formats();
            }
            // The block's last position is its line break; it takes no colour.
            const int blockEnd = block.position() + block.length() - 1;
            const int stop = std::min(end, blockEnd);
            if (stop > pos) formats.append({pos - block.position(), stop - pos, format});
            pos = std::max(stop, blockEnd + 1);
        }
    }
    flush();
}

QColor HighlightAt(const QTextDocument& doc, int pos) {
    const QTextBlock block = doc.findBlock(pos);
    if (!block.isValid()) return {};
    const int at = pos - block.position();
    for (const QTextLayout::FormatRange& f : block.layout()->formats()) {
        if (at >= f.start && at < f.start + f.length) return f.format.foreground().color();
    }
    return {};
}

}  // namespace lorvane
