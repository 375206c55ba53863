// One row of the result list: the file, its match count and what the match
// display, the viewers and Replace need to read its text again.
#pragma once

#include <cstdint>
#include <string>

namespace lorvane::app::search {

struct TResultRow {
    // Visible columns, as shown.
    std::string FileName;    // "File Name": the name without its folder
    std::string Directory;   // "Directory": the folder ending in '/'; for an archive member the archive's full path
    std::string NumMatches;  // "Matches": decimal digits (for a spreadsheet, matching cells)
    std::string FileType;    // "Type": "T" text, "U" UTF-16 text, "B" binary (also PDF, documents, spreadsheets)
    std::string FileSize;    // "Size": bytes formatted like "%10.0n" (locale grouping, at least ten wide)
    std::string FileDate;    // "Date/Time": modification time in DateTimeFormat
    // Hidden values.
    std::string MemberPath;    // the extracted member's full path (archive phase), else empty
    std::string PdfTextPath;   // the PDF's converted text file, else empty
    std::string DocTextPath;   // the document's converted text file, else empty
    std::string AnsiCopyPath;  // the UTF-16 file's 8-bit copy, else empty

    // The same values as numbers, for callers that sort or total.
    int64_t Matches = 0;
    int64_t Size = 0;
    // Seconds since the epoch of the modification time; INT64_MIN when it
    // could not be read (FileDate then shows 1 January 1980 00:00).
    int64_t ModifiedUnix = INT64_MIN;
    // For an archive member: its path inside the archive ('/'-separated).
    std::string MemberName;
};

}  // namespace lorvane::app::search
