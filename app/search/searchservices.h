// The readers the search uses for documents, spreadsheets and archives. Each
// is optional: an unset reader behaves as one that fails (a document yields
// no text, a spreadsheet does not load, an archive extracts nothing).
//
// adapters::StandardServices() (app/adapters/standardservices.h) returns them
// wired to the program's readers; the window and the benchmark use that.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/search/formattable.h"
#include "app/search/matchrow.h"

namespace lorvane::app::search {

class SearchHost;
class TPcreRegEx;
class TSearchContext;

struct ArchiveJob {
    std::string archivePath;  // the queued archive
    std::string extractDir;   // its extraction folder, ending in '/'
    ArchiveKind kind = ArchiveKind::None;
    // The running search: the components pump through it at every
    // progress report, and a Stop found set there ends the extraction at
    // its next block. May be null (no pumping, no Stop).
    const TSearchContext* context = nullptr;
    // The most this archive may write: its share of the room above the
    // free-space reserve, so that one archive cannot starve those after it.
    uint64_t roomShare = UINT64_MAX;
    // The room above the reserve on a folder's disk; unset asks the disk.
    std::function<std::optional<uint64_t>(const std::string& folder)> roomAt;
    // Whether the phase would search a member written to `path` (its full
    // path below extractDir, as the component names it) with the given
    // modification time (seconds since the epoch; nullopt when unknown), as
    // far as its path and date tell; its kind is not known before it is
    // written. A member a bound passes over counts only when this holds.
    // Unset: every member counts.
    std::function<bool(const std::string& path, std::optional<int64_t> modified)> memberSearched;
};

// Where one of a reader's size bounds stopped it: nowhere; after some of
// the file's text, which was searched (the file is then told as cut); or
// before any (told as not searched).
enum class BoundStop { None, AfterText, BeforeText };

struct SearchServices {
    // The document's text as 8-bit lines, each ending in CR LF; false when
    // the reader fails (the file then has an empty text). `stop` (when
    // given) tells where a bound of the reader stopped it: its text bound,
    // or the bound of a part of its container, which keeps the text read
    // before it.
    std::function<bool(const std::string& path, DocumentKind kind, std::string& text, BoundStop* stop)> readDocument;

    // Searches a workbook cell by cell with `pattern`: the number of
    // matching cells, with one row per matching cell appended to `rows` when
    // it is given; nullopt when the workbook cannot be loaded. `stop` (when
    // given) tells where a bound stopped the search: the workbook's text
    // bound, or one of its reader's, which keeps the cells read before it.
    std::function<std::optional<int64_t>(const std::string& path, SpreadsheetKind kind, TPcreRegEx& pattern,
                                         TMatchRows* rows, BoundStop* stop)>
        searchSpreadsheet;

    // Extracts every member of the archive into job.extractDir, asking for
    // passwords and reporting errors through `host`.
    std::function<void(const ArchiveJob& job, SearchHost& host)> extractArchive;

    // The room above the free-space reserve on the disk of a folder,
    // nullopt when the system cannot tell; unset asks the disk (a test puts
    // a small disk here).
    std::function<std::optional<uint64_t>(const std::string& folder)> roomAboveReserve;
};

}  // namespace lorvane::app::search
