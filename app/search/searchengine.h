// The search driver: validates a request, builds and compiles the pattern,
// walks the folder once per file mask (or the listed files), searches each
// file found, runs the archive phase and reports the outcome.
//
// Everything runs on the caller's thread; the host's PumpMessages is called
// at every folder, for every file that passes the exclude and date tests,
// before every archive, while the PDF converter runs and while an archive is
// extracted, all through one TSearchContext (searchcontext.h). Stop() (from
// inside a pump) ends the search at the next file. A Search() called while
// one runs (re-entered through a pump) is ignored.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/search/passedover.h"
#include "app/search/pcreregex.h"
#include "app/search/resultrow.h"
#include "app/search/searchhost.h"
#include "app/search/searchrequest.h"
#include "app/search/searchservices.h"

namespace lorvane::platform {
class RunFolder;
class RunFolderSweep;
}  // namespace lorvane::platform

namespace lorvane::app::search {

enum class SearchOutcome {
    Ignored,     // a search was already running
    NotStarted,  // a validation message or a pattern error was shown
    NoFiles,     // "No files found" was shown
    NoMatches,   // "No matches found" was shown
    Found,       // rows were listed: select the first and show its matches
};

class SearchEngine {
public:
    // `tempFolder` receives the converted text files and extraction folders
    // and must outlive the engine. `programFolder` holds the helper programs
    // (the PDF converter "pdftext"); it ends in '/' or is completed so.
    SearchEngine(const platform::RunFolder& tempFolder, std::string programFolder, SearchServices services = {});
    ~SearchEngine();
    SearchEngine(const SearchEngine&) = delete;
    SearchEngine& operator=(const SearchEngine&) = delete;

    SearchOutcome Search(const SearchRequest& request, SearchHost& host);
    // The Stop button (and the window's close): the running search ends at
    // its next file or archive, and a running extraction at its next block.
    void Stop();
    bool Searching() const;
    bool StopRequested() const;

    // ---- state that outlives a search (the match display, viewers,
    // Replace and printing read it) ----
    // The one pattern object; it keeps the last successfully compiled pattern.
    TPcreRegEx& PcreRegEx1();
    const std::string& RawSearchText() const;  // the search text as typed
    const std::string& SearchPattern() const;  // the pattern built from it
    const std::vector<TResultRow>& Rows() const;
    int64_t FilesSearched() const;
    int64_t FilesWithMatches() const;
    int64_t TotalMatches() const;
    // What the last search's bounds passed over; the window says it in one
    // notice after the finish.
    const TPassedOver& PassedOver() const;
    double ElapsedSeconds() const;
    // The status text of the finish (" Found 3 matches in 2 files of ...").
    const std::string& Summary() const;
    // The "Date/Time" column's format (derived from the locale at
    // construction; see filedate.h).
    const std::string& DateTimeFormat() const;
    void SetDateTimeFormat(std::string format);

    // Archive phase state.
    const std::vector<std::string>& ArchiveList() const;
    const std::vector<std::string>& ExtractFolders() const;
    bool InArchivePhase() const;
    const std::string& CurrentArchive() const;
    // Deletes the extraction folders silently (the window's close).
    void DeleteExtractFolders();
    // The folders of ended runs that are still being removed (the window
    // removes them between its events): a search finishes that first, as
    // its archives need their room. `sweep` must outlive the engine.
    void SetPendingSweep(platform::RunFolderSweep* sweep);

    const SearchServices& Services() const;
    const std::string& ProgramFolder() const;
    const platform::RunFolder& TempFolder() const;

private:
    struct State;
    std::unique_ptr<State> s_;
};

}  // namespace lorvane::app::search
