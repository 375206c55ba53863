// The RTF export: each band a paragraph whose tab stops stand where the
// boxes print, page headers written as text, a page break per page.
#include <QtGlobal>
#include <cmath>

#include "platform/report/exportfilters.h"
#include "platform/text/cp1252.h"

namespace lorvane::platform::report {
namespace {

int Twips(double mm) { return static_cast<int>(std::lround(mm * 1440.0 / 25.4)); }

// RTF text: ASCII as it stands, the rest of Windows-1252 as \'hh, anything
// beyond it as \uN with '?' for readers that do not know Unicode.
std::string RtfText(const QString& s) {
    std::string out;
    const std::u16string w = s.toStdU16String();
    for (const char16_t c : w) {
        if (c == u'\\' || c == u'{' || c == u'}') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == u'\t') {
            out += "\\tab ";
        } else if (c == u'\r' || c == u'\n') {
            out += ' ';
        } else if (c >= 0x20 && c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            continue;
        } else {
            const int b = platform::WideToAnsiChar(c);
            if (b >= 0) {
                static const char* hex = "0123456789abcdef";
                out += "\\'";
                out += hex[(b >> 4) & 15];
                out += hex[b & 15];
            } else {
                out += "\\u" + std::to_string(static_cast<int16_t>(c)) + "?";
            }
        }
    }
    return out;
}

std::string RichRtf(const TReportText& t, const QString& text) {
    std::string out;
    qsizetype at = 0;
    for (const TRichRun& run : OrderedRuns(t)) {
        if (run.offset >= text.size()) break;
        out += RtfText(text.mid(at, run.offset - at));
        out += "{";
        if (run.bold) out += "\\b";
        if (run.highlight) out += "\\highlight2";
        out += ' ';
        out += RtfText(text.mid(run.offset, run.length));
        out += '}';
        at = run.offset + run.length;
    }
    if (at < text.size()) out += RtfText(text.mid(at));
    return out;
}

}  // namespace

QByteArray ExportRtf(const TPreparedReport& r) {
    std::string o;
    o += "{\\rtf1\\ansi\\ansicpg1252\\deff0\n";
    o += "{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}\n";
    o += "{\\colortbl;\\red0\\green0\\blue0;\\red255\\green255\\blue0;}\n";
    // Who made the document: RTF's generator destination.
    o += "{\\*\\generator Lorvane report engine;}\n";
    o += "\\paperw" + std::to_string(Twips(r.paper.width())) + "\\paperh" + std::to_string(Twips(r.paper.height()));
    o += "\\margl" + std::to_string(Twips(r.margins.left)) + "\\margr" + std::to_string(Twips(r.margins.right));
    o += "\\margt" + std::to_string(Twips(r.margins.top)) + "\\margb" + std::to_string(Twips(r.margins.bottom));
    if (r.landscape) o += "\\landscape";
    o += "\n";
    int page = -1;
    for (const TExportRow& row : ExportRows(r)) {
        if (row.page != page) {
            if (page >= 0) o += "\\page\n";
            page = row.page;
        }
        o += "\\pard\\plain\\f0";
        // A wrapped box at the end of the band keeps its lines in its own
        // column: the paragraph is indented to it and the first line hangs.
        const TReportText* last = row.texts.back();
        const double lastX = last->box.x() - r.margins.left;
        if (last->wrap && lastX > 0) {
            o += "\\li" + std::to_string(Twips(lastX)) + "\\fi-" + std::to_string(Twips(lastX));
        }
        for (size_t i = 0; i < row.texts.size(); ++i) {
            const TReportText* t = row.texts[i];
            const double x = t->box.x() - r.margins.left;
            if (t->alignRight) {
                o += "\\tqr\\tx" + std::to_string(Twips(x + t->box.width()));
            } else if (i > 0 || x > 0) {
                o += "\\tx" + std::to_string(Twips(x));
            }
        }
        if (row.kind == TBandKind::GroupHeader) o += "\\sb142";
        o += "\n";
        for (size_t i = 0; i < row.texts.size(); ++i) {
            const TReportText* t = row.texts[i];
            const double x = t->box.x() - r.margins.left;
            if (i > 0 || x > 0 || t->alignRight) o += "\\tab";
            o += "{\\fs" + std::to_string(static_cast<int>(std::lround(t->points * 2)));
            if (t->bold) o += "\\b";
            o += " ";
            // As printed: a one-line box shows what fits in it, unless it is
            // drawn whole.
            const QString shown =
                t->wrap || !t->clipped ? t->text : FitToWidth(t->text, t->points, t->bold, t->box.width());
            o += RichRtf(*t, shown);
            o += "}";
        }
        o += "\\par\n";
    }
    o += "}\n";
    return QByteArray::fromStdString(o);
}

}  // namespace lorvane::platform::report
