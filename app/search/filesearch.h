// The per-file step of a search: every file a walk finds passes the exclude
// masks and the date range, lets the window breathe, honours Stop, is queued
// when it is an archive, gets its kind, passes the Text/Binary filter, has
// its text read or converted and its matches counted, and gets a result row
// when it has any.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/search/convertertext.h"
#include "app/search/filereader.h"
#include "app/search/keptext.h"
#include "app/search/passedover.h"
#include "app/search/resultrow.h"
#include "app/search/searchservices.h"
#include "platform/files/freespace.h"

namespace lorvane::app {
class TTreeScanner;
}

namespace lorvane::platform {
class RunFolder;
}

namespace lorvane::app::search {

class MatchCounter;
class SearchHost;
class TPcreRegEx;
class TSearchContext;

struct SearchTotals {
    int64_t filesSearched = 0;
    int64_t filesWithMatches = 0;
    int64_t totalMatches = 0;
};

struct FileSearchOptions {
    std::vector<std::string> excludeMasks;
    bool searchArchives = false;
    bool textFiles = true;
    bool binaryFiles = true;
    // The date range: files must lie strictly between the bounds (local
    // wall-clock keys, see filedate.h); a missing bound is open.
    bool dateRange = false;
    std::optional<int64_t> dateFrom;
    std::optional<int64_t> dateTo;
    std::string dateTimeFormat;
    std::string programFolder;  // ends in '/'
    // The bound of a PDF's text, and the room above the reserve where the
    // converted texts are kept; both lowered or replaced by tests.
    size_t maxPdfTextChars = kMaxConverterTextChars;
    RoomFunction roomAboveReserve = platform::RoomAboveReserve;
    // The bytes of a UTF-16 file read and converted at a time; lowered by
    // tests to put piece edges inside pairs and line breaks.
    size_t utf16PieceBytes = size_t{256} << 10;
};

// Where the rows and counters go; owned by the driver.
struct FileSearchOutput {
    std::vector<TResultRow>& rows;
    SearchTotals& totals;
    std::vector<std::string>& archiveList;
};

class FileSearch {
public:
    FileSearch(FileSearchOptions options, TPcreRegEx& pattern, MatchCounter& counter, const SearchServices& services,
               const platform::RunFolder& temp, SearchHost& host, const TSearchContext& context, FileSearchOutput out);

    // Listed-files mode: only a file of exactly this name is searched.
    void SetListedName(std::optional<std::string> name) { listedName_ = std::move(name); }
    // The archive phase: rows point back at `archive`; members lie in `extractDir`.
    void SetArchive(std::string archive, std::string extractDir);

    // The file-found event of the walk.
    void FileFound(TTreeScanner& walker);
    void SearchFile(const std::string& path, TTreeScanner* walker);

    // Whether a file of this name (without its folder) and modification
    // time (seconds since the epoch; nullopt when unknown) passes the
    // exclude masks and the date range, the first tests of SearchFile.
    bool PassesNameAndDate(const std::string& name, std::optional<int64_t> modified) const;

private:
    struct Found;
    int64_t CountText(const std::string& path, Found& f, ReadOnlyFile* file);
    void AddRow(const std::string& path, const Found& f, int64_t count);
    // Keeps a converted text in its temporary file; when it cannot be kept
    // whole, the file is removed and tempPath emptied.
    KeepResult Keep(std::string& tempPath, std::string_view text);
    // A file whose text could not be kept: not searched after all, and
    // said at the end of the search with the reason.
    int64_t TextNotKept(Found& f, KeepResult why = KeepResult::NoRoom);
    // Tells where a reader's bound stopped it: a file whose text before the
    // bound was searched as cut (`cut`), one stopped before any text as not
    // searched.
    void TellBoundStop(BoundStop stop, PassedOverReason cut) const;

    FileSearchOptions options_;
    TPcreRegEx& pattern_;
    MatchCounter& counter_;
    const SearchServices& services_;
    const platform::RunFolder& temp_;
    SearchHost& host_;
    const TSearchContext& context_;
    FileSearchOutput out_;
    std::optional<std::string> listedName_;
    bool inArchivePhase_ = false;
    std::string currentArchive_;
    std::string extractDir_;
    // Kept from file to file: most files are small, and each would
    // otherwise cost an allocation of its own.
    ReadBuffer buffer_;
};

}  // namespace lorvane::app::search
