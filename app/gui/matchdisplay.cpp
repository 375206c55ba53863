/*
 * Derives from one result row the file whose text is searched for matches, whether that file is a
 * spreadsheet, the name shown in the label and captions, and the print records. MatchSourcePath
 * takes the first non-empty path of converted PDF text, converted document text and extracted
 * member, else the folder and name. PrintMatchRecords trims each line and moves its marks into the
 * trimmed text.
 */
#include "app/gui/matchdisplay.h"

#include <algorithm>

#include "app/search/filekind.h"

namespace lorvane {
namespace {

// Bytes 0 to 32, space and every control character below it, count as blank; the cast keeps bytes
// from 128 up out of that range.
bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string MatchSourcePath(const app::search::TResultRow& row) {
    if (!row.PdfTextPath.empty()) return row.PdfTextPath;
    if (!row.DocTextPath.empty()) return row.DocTextPath;
    if (!row.MemberPath.empty()) return row.MemberPath;
    return row.Directory + row.FileName;
}

bool IsSpreadsheetPath(const std::string& path) {
    return app::search::SpreadsheetKindOf(app::search::UpperPathExtension(path)) != app::search::SpreadsheetKind::None;
}

std::string DisplayName(const app::search::TResultRow& row) {
    if (!row.MemberPath.empty()) return row.FileName + " (in " + row.Directory + ")";
    return row.Directory + row.FileName;
}

std::string MatchesLabel(const app::search::TResultRow& row) { return kMatchesLead + DisplayName(row); }

std::vector<TPrintMatch> PrintMatchRecords(const app::search::TResultRow& row, int64_t count,
                                           const app::search::TMatchRows& rows) {
    // An archive's path does not end in a separator; its member's name
    // needs one to read as a path.
    std::string file = row.Directory;
    if (!row.MemberPath.empty() && !file.empty() && file.back() != '/') file += '/';
    file += row.FileName + " - " + std::to_string(count) + " matches";

    std::vector<TPrintMatch> out;
    out.reserve(rows.size());
    for (const app::search::TMatchRowView m : rows) {
        TPrintMatch rec;
        rec.FileName = file;
        rec.LineNumber = m.LineNumber;
        const std::string_view t = m.LineText;
        size_t first = 0;
        while (first < t.size() && IsBlankOrControl(t[first])) ++first;
        size_t last = t.size();
        while (last > first && IsBlankOrControl(t[last - 1])) --last;
        // For example, "  foo bar " gives first 2 and last 9, so the text is "foo bar".
        rec.MatchText = t.substr(first, last - first);
        for (const app::search::MatchMark& mark : m.Marks) {
            // Marks are clipped to the trimmed text and shifted by `first`. A mark at offset 2 and
            // length 3 in the line above becomes offset 0 and length 3. A mark lying wholly in the
            // trimmed blanks ends with `to` <= `from` and is dropped.
            const size_t from = std::max<size_t>(mark.offset, first);
            const size_t to = std::min<size_t>(size_t{mark.offset} + mark.length, last);
            if (to <= from) continue;
            rec.Spans.push_back(TPrintSpan{from - first, to - from, true, m.Excerpt});
        }
        out.push_back(std::move(rec));
    }
    return out;
}

}  // namespace lorvane
