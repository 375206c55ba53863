// What the match display derives from a result row besides the rows
// themselves: the file it reads, its label, and the print feed's records.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/search/matchrow.h"
#include "app/search/resultrow.h"

namespace lorvane {

// The file the matches are read from: the PDF's or document's converted
// text, else the extracted member, else the file itself.
std::string MatchSourcePath(const app::search::TResultRow& row);

// Spreadsheet rows get no closing row.
bool IsSpreadsheetPath(const std::string& path);

// The words before the file in the label of the matches.
inline constexpr const char* kMatchesLead = "Matches in: ";
// kMatchesLead and the file: "name (in archive)" for an archive member,
// else the folder and name (UTF-8).
std::string MatchesLabel(const app::search::TResultRow& row);
// The file's name as the viewers' captions show it (the label without its prefix).
std::string DisplayName(const app::search::TResultRow& row);

// One record of the print window's matches table. The text is printed in
// kPrintFontName at kPrintFontSize points, with the spans marked.
struct TPrintSpan {
    size_t offset = 0;
    size_t length = 0;
    bool bold = true;
    bool yellow = false;
};

struct TPrintMatch {
    std::string FileName;   // folder and name (UTF-8), " - ", count, " matches"
    std::string MatchText;  // code-page text, trimmed of blanks and control characters
    std::vector<TPrintSpan> Spans;
    std::string LineNumber;  // the row's caption
};

inline constexpr const char* kPrintFontName = "Arial";
inline constexpr int kPrintFontSize = 10;

std::vector<TPrintMatch> PrintMatchRecords(const app::search::TResultRow& row, int64_t count,
                                           const app::search::TMatchRows& rows);

}  // namespace lorvane
