// The plain-text and comma-separated exports.
#include <algorithm>

#include "platform/report/exportfilters.h"
#include "platform/report/textmetrics.h"

namespace lorvane::platform::report {

QByteArray ExportText(const TPreparedReport& r) {
    std::string out;
    for (const TExportRow& row : ExportRows(r)) {
        // The band as a grid of characters: each box writes into its own
        // columns, cut to them, wrapped ones over as many lines as they need.
        std::vector<std::u16string> lines;
        for (const TReportText* t : row.texts) {
            const int col = TextColumns(t->box.x() - r.margins.left);
            const int width = std::max(1, TextColumns(t->box.width()));
            std::vector<QString> parts =
                t->wrap ? WrapToColumns(t->text, width) : std::vector<QString>{t->text.left(width)};
            for (size_t i = 0; i < parts.size(); ++i) {
                std::u16string piece = parts[i].left(width).toStdU16String();
                // Line breaks inside a value would break the grid.
                std::replace_if(
                    piece.begin(), piece.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
                if (t->alignRight && static_cast<int>(piece.size()) < width) {
                    piece.insert(piece.begin(), static_cast<size_t>(width) - piece.size(), u' ');
                }
                if (lines.size() <= i) lines.resize(i + 1);
                std::u16string& line = lines[i];
                const size_t at = static_cast<size_t>(col);
                if (line.size() < at + piece.size()) line.resize(at + piece.size(), u' ');
                line.replace(at, piece.size(), piece);
            }
        }
        for (std::u16string& line : lines) {
            while (!line.empty() && line.back() == u' ') line.pop_back();
            if (line.empty()) continue;
            out += AnsiBytes(QString::fromStdU16String(line));
            out += "\r\n";
        }
    }
    return QByteArray::fromStdString(out);
}

namespace {

std::string CsvField(const QString& text) {
    // Sizes come padded for the printed column; the padding is no data.
    const std::string bytes = AnsiBytes(text.trimmed());
    const bool quote = bytes.find_first_of(",\"\r\n") != std::string::npos;
    if (!quote) return bytes;
    std::string q = "\"";
    for (const char c : bytes) {
        if (c == '"') q += '"';
        q += c;
    }
    q += '"';
    return q;
}

}  // namespace

QByteArray ExportCsv(const TPreparedReport& r) {
    std::string out;
    for (const TExportRow& row : ExportRows(r)) {
        bool first = true;
        for (const TReportText* t : row.texts) {
            if (!first) out += ',';
            first = false;
            out += CsvField(t->text);
        }
        out += "\r\n";
    }
    return QByteArray::fromStdString(out);
}

}  // namespace lorvane::platform::report
