/*
 * Builds the match-list rows for one result row and returns its match count. Text files, and
 * UTF-16 files through their 8-bit copy, are read in pieces, and only candidate lines are matched,
 * giving one row per matching line. Spreadsheets go to the search service. Binary files and PDF or
 * document texts are matched whole, giving one excerpt row per shown match.
 */
#include "app/search/matchlist.h"

#include <algorithm>
#include <stdexcept>

#include "app/search/candidatelines.h"
#include "app/search/filekind.h"
#include "app/search/filereader.h"
#include "app/search/textlines.h"
#include "platform/locale/locale.h"
#include "platform/text/wordperfect.h"

namespace lorvane::app::search {
namespace {

constexpr size_t kExcerptLead = 60;

// Tab stays; every other control byte and every byte from 127 up shows as a dot in an excerpt.
bool IsExcerptChar(unsigned char c) { return c != 9 && (c < 32 || c >= 127); }

std::string ReadTextFile(const std::string& path) {
    ReadOnlyFile file(path);
    std::string bytes;
    if (!file.IsOpen() || !file.ReadAll(bytes)) throw std::runtime_error("Cannot open file \"" + path + "\"");
    return bytes;
}

// The "Size" column read back as a byte count.
int64_t SizeOf(const TResultRow& row) {
    std::string digits;
    // Spaces and the locale's thousands separator are skipped, so with ',' as separator
    // "1,234,567" reads as 1234567; any other byte falls back to row.Size, and at most 18 digits
    // keeps stoll within int64.
    for (char c : row.FileSize) {
        if (c >= '0' && c <= '9') digits += c;
        else if (c != ' ' && c != platform::Locale().thousandSeparator) return row.Size;
    }
    if (digits.empty() || digits.size() > 18) return row.Size;
    return std::stoll(digits);
}

// A mark inside a row's kept text, or nothing once the match lies past it.
void KeepMark(std::vector<MatchMark>& marks, size_t offset, size_t length, size_t keep) {
    if (offset >= keep) return;
    // Example: keep 100, offset 90 and length 20 give the mark {90, 10}.
    marks.push_back(MatchMark{static_cast<uint32_t>(offset), static_cast<uint32_t>(std::min(length, keep - offset))});
}

int64_t TextRows(TPcreRegEx& pattern, const std::string& path, TMatchRows& rows) {
    // Read a piece at a time: a large file costs neither its size in memory
    // nor the time to fault that in, and only lines that can match are run.
    constexpr size_t kPieceBytes = 256u << 10;
    ReadOnlyFile file(path);
    // Each line is matched through its 16-bit form only: a line can be the
    // whole file, and a row keeps no more of it than the list shows.
    std::u16string wide;
    std::vector<MatchMark> marks;
    int64_t count = 0;
    size_t firstLine = 0;  // of the piece
    const bool read = file.IsOpen() && file.ReadLinePieces(kPieceBytes, [&](std::string_view piece) {
        const std::string_view text = CutAtNul(piece);
        ForEachCandidateLine(pattern, text, [&](const CandidateLine& line) {
            WidenSubject(line.text, wide);
            marks.clear();
            bool matched = false;
            MatchSpan span;
            for (size_t start = 0; pattern.MatchWide(wide, start, span); start = span.end) {
                matched = true;
                ++count;
                KeepMark(marks, span.start, span.end - span.start, rows.MaxLineChars());
            }
            // line.index counts within the piece; firstLine adds the lines of earlier pieces, and
            // + 1 makes the number 1-based.
            if (matched) rows.Add(std::to_string(firstLine + line.index + 1), line.text, marks);
        });
        firstLine += CountLineBreaks(text);
        // False once CutAtNul returned less than the whole piece.
        return text.size() == piece.size();
    });
    if (!read) throw std::runtime_error("Cannot open file \"" + path + "\"");
    return count;
}

}  // namespace

const std::string& ControlChars() {
    static const std::string chars = [] {
        std::string s;
        for (int c = 0; c < 32; ++c) {
            if (c != 9 && c != 10 && c != 12 && c != 13) s += static_cast<char>(c);
        }
        return s;
    }();
    return chars;
}

int64_t BuildMatchRows(const TResultRow& row, TPcreRegEx& pattern, const SearchServices& services,
                       const MatchListSettings& settings, TMatchRows& rows) {
    // A kept PDF or document text is matched instead of the file itself; after those come
    // MemberPath, then the file in its directory.
    std::string path = !row.PdfTextPath.empty()   ? row.PdfTextPath
                       : !row.DocTextPath.empty() ? row.DocTextPath
                       : !row.MemberPath.empty()  ? row.MemberPath
                                                  : row.Directory + row.FileName;
    const SpreadsheetKind sheet = SpreadsheetKindOf(UpperPathExtension(path));
    if (sheet != SpreadsheetKind::None) {
        // Without the spreadsheet service, a workbook lists no rows and counts 0.
        if (!services.searchSpreadsheet) return 0;
        return services.searchSpreadsheet(path, sheet, pattern, &rows, nullptr).value_or(0);
    }
    // Any type other than "B" is read line by line; for "U" the 8-bit copy is read instead of the
    // UTF-16 file.
    if (row.FileType != "B") return TextRows(pattern, row.FileType == "U" ? row.AnsiCopyPath : path, rows);

    std::string text;
    if (!row.PdfTextPath.empty()) {
        text = PdfSearchText(ReadTextFile(row.PdfTextPath));
    } else if (!row.DocTextPath.empty()) {
        text = PdfSearchText(ReadTextFile(row.DocTextPath));
    } else {
        ReadOnlyFile file(path);
        const int64_t size = SizeOf(row);
        // A binary file is read up to the size its row shows, its WordPerfect codes are blanked,
        // and then the bytes in ControlChars are dropped.
        if (file.IsOpen() && size > 0 && file.ReadAll(text, static_cast<uint64_t>(size))) {
            platform::BlankWordPerfectCodes(text);
            std::string kept;
            kept.reserve(text.size());
            const std::string& control = ControlChars();
            for (char c : text) {
                if (control.find(c) == std::string::npos) kept += c;
            }
            text.swap(kept);
        } else {
            text.clear();
        }
    }
    pattern.SetSubjectText(std::move(text));
    int64_t count = 0;
    if (!pattern.MatchFirst()) return 0;
    const std::string& subject = pattern.SubjectText();
    do {
        ++count;
        // MatchOffset is 1-based, hence the - 1.
        const size_t offset = static_cast<size_t>(pattern.MatchOffset() - 1);
        const size_t length = static_cast<size_t>(pattern.MatchLength());
        // Matches longer than MaxMatchLen are still counted but get no row.
        if (length <= static_cast<size_t>(settings.MaxMatchLen)) {
            const size_t start = offset < kExcerptLead ? 0 : offset - kExcerptLead;
            // Example: offset 100 and length 5 give start 40 and up to 125 bytes, with the mark at
            // 60; at offset 10 the excerpt starts at 0 and the mark sits at 10.
            std::string excerpt = subject.substr(start, length + 2 * kExcerptLead);
            for (char& c : excerpt) {
                if (IsExcerptChar(static_cast<unsigned char>(c))) c = '.';
            }
            std::vector<MatchMark> mark;
            KeepMark(mark, offset - start, length, excerpt.size());
            rows.Add("", excerpt, mark, true);
        }
        // A limit of 0 or below is never reached: every match is shown.
    } while (count != settings.MaxMatches && pattern.MatchNext());
    return count;
}

}  // namespace lorvane::app::search
