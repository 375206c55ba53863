// The plain-text and comma-separated exports.
#include <algorithm>
#include <map>
#include <utility>

#include "platform/report/exportfilters.h"
#include "platform/report/textmetrics.h"

namespace lorvane::platform::report {

namespace {

// A column of the text grid: the boxes that share a left edge and a width,
// whichever band they are in (a title and the values below it).
using ColumnKey = std::pair<double, double>;

ColumnKey KeyOf(const TReportText& t) { return {t.box.x(), t.box.width()}; }

// The characters an unwrapped text takes on its one line.
int TextLength(const TReportText& t) { return static_cast<int>(t.text.size()); }

struct TextColumn {
    int at = 0;     // first character column
    int width = 1;  // in characters
};

// Places the grid's columns. Each is as wide as its box or as its longest
// unwrapped title or value, whichever is more, so that no text is cut; a
// column starts where its box does unless a widened column before it in
// some band reaches there, when it moves right to keep one blank between.
std::map<ColumnKey, TextColumn> LayOutColumns(const TPreparedReport& r, const std::vector<TExportRow>& rows) {
    std::map<ColumnKey, TextColumn> columns;
    for (const TExportRow& row : rows) {
        for (const TReportText* t : row.texts) {
            auto [it, added] = columns.try_emplace(KeyOf(*t));
            TextColumn& c = it->second;
            if (added) {
                c.at = TextColumns(t->box.x() - r.margins.left);
                c.width = std::max(1, TextColumns(t->box.width()));
            }
            if (!t->wrap) c.width = std::max(c.width, TextLength(*t));
        }
    }
    // The keys run left to right, so every column is placed after all the
    // columns that can stand before it in a band.
    for (auto& [key, column] : columns) {
        for (const TExportRow& row : rows) {
            for (size_t i = 1; i < row.texts.size(); ++i) {
                if (KeyOf(*row.texts[i]) != key) continue;
                const TextColumn& before = columns.at(KeyOf(*row.texts[i - 1]));
                if (&before != &column) column.at = std::max(column.at, before.at + before.width + 1);
            }
        }
    }
    return columns;
}

}  // namespace

QByteArray ExportText(const TPreparedReport& r) {
    const std::vector<TExportRow> rows = ExportRows(r);
    const std::map<ColumnKey, TextColumn> columns = LayOutColumns(r, rows);
    std::string out;
    for (const TExportRow& row : rows) {
        // The band as a grid of characters: each box writes into its own
        // columns, wrapped ones over as many lines as they need.
        std::vector<std::u16string> lines;
        for (const TReportText* t : row.texts) {
            const TextColumn& column = columns.at(KeyOf(*t));
            const int width = column.width;
            std::vector<QString> parts = t->wrap ? WrapToColumns(t->text, width) : std::vector<QString>{t->text};
            for (size_t i = 0; i < parts.size(); ++i) {
                std::u16string piece = parts[i].toStdU16String();
                // Line breaks inside a value would break the grid.
                std::replace_if(
                    piece.begin(), piece.end(), [](char16_t c) { return c == u'\r' || c == u'\n'; }, u' ');
                if (t->alignRight && static_cast<int>(piece.size()) < width) {
                    piece.insert(piece.begin(), static_cast<size_t>(width) - piece.size(), u' ');
                }
                if (lines.size() <= i) lines.resize(i + 1);
                std::u16string& line = lines[i];
                const size_t at = static_cast<size_t>(column.at);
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
