/*
 * Runs one search from request to outcome. Search checks the folder, the inputs and the dates, and
 * compiles the pattern into a scratch object before it resets any state, so a refused search
 * leaves the previous rows, totals and pattern as they were. It then finishes a pending sweep of
 * old run folders and walks the folder once per walk mask, or each listed row's folder with its
 * name as mask. Every file goes to FileSearch, which appends rows and queues archives. Queued
 * archives are then extracted one at a time into folders of the run folder, walked with the
 * archive-phase masks, and their members that gave no row are deleted.
 */
#include "app/search/searchengine.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "app/core/treescan.h"
#include "app/search/extractedmembers.h"
#include "app/search/filedate.h"
#include "app/search/filekind.h"
#include "app/search/filesearch.h"
#include "app/search/masks.h"
#include "app/search/matchcounter.h"
#include "app/search/searchcontext.h"
#include "app/search/searchpattern.h"
#include "app/search/summary.h"
#include "platform/files/freespace.h"
#include "platform/files/runfolder.h"
#include "platform/locale/locale.h"

namespace lorvane::app::search {

// Everything the engine keeps sits behind s_. Rows, totals, the pattern, the archive list and the
// extraction folders stay after Search returns, so the accessors go on serving the last results.
struct SearchEngine::State {
    const platform::RunFolder& temp;
    std::string programFolder;
    SearchServices services;

    // Replaced only after a new pattern has compiled, so it always holds the last pattern that
    // compiled.
    TPcreRegEx pattern;
    std::string rawSearchText;
    std::string searchPattern;
    std::vector<TResultRow> rows;
    SearchTotals totals;
    TPassedOver passedOver;
    double elapsed = 0;
    std::string summary;
    std::string dateTimeFormat;

    // Filled by the per-file step during the walks. The archive phase takes only the entries
    // present when it begins.
    std::vector<std::string> archiveList;
    // These folders are kept across a listed-files search, whose rows may point into them through
    // MemberPath. A folder search or the destructor deletes them.
    std::vector<std::string> extractFolders;
    bool inArchivePhase = false;
    std::string currentArchive;
    // Not owned. It is null until SetPendingSweep is called.
    platform::RunFolderSweep* sweep = nullptr;

    bool searching = false;
    // TSearchContext holds a reference to this flag, so a Stop pressed inside a pump is seen at
    // the next check point.
    bool stopRequested = false;

    State(const platform::RunFolder& t, std::string folder, SearchServices s)
        : temp(t), programFolder(std::move(folder)), services(std::move(s)) {}
};

namespace {

// Clears the "searching" mark however the search ends.
class SearchingMark {
public:
    // Sets the flag on construction, and the destructor clears it on every return and on an
    // exception.
    explicit SearchingMark(bool& flag) : flag_(flag) { flag_ = true; }
    ~SearchingMark() { flag_ = false; }
    SearchingMark(const SearchingMark&) = delete;
    SearchingMark& operator=(const SearchingMark&) = delete;

private:
    bool& flag_;
};

// Keeps the trailing slash: "a/b/c.txt" gives "a/b/". A path with no '/' gives an empty string.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// "a/b/c.txt" gives "c.txt"; a path with no '/' is returned whole.
std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// One archive may take half of the room above the reserve as it stands when
// its turn begins, the last one all of it: a bomb whose members all match
// still leaves room for the archives after it.
uint64_t ArchiveRoomShare(const std::optional<uint64_t>& room, bool last) {
    // Unknown room means no limit. With 10 GB free, an archive that is not last may use 5 GB, and
    // the last may use all 10 GB.
    if (!room) return UINT64_MAX;
    return last ? *room : *room / 2;
}

// Whether the walks of the archive phase would meet a member at `path`:
// below the extraction folder, in a sub-folder only when sub-folders are
// entered, and matched by one of the phase's masks.
bool PhaseWouldSearch(const std::string& dir, const std::string& path, const std::vector<std::string>& masks,
                      bool includeSubdirs) {
    // The path must be strictly longer than dir and start with it. With dir "/t/x/" and path
    // "/t/x/a/b.txt", the rest is "a/b.txt". That rest contains '/', so it is refused unless
    // sub-folders are entered.
    if (path.size() <= dir.size() || path.compare(0, dir.size(), dir) != 0) return false;
    const std::string_view inside = std::string_view(path).substr(dir.size());
    if (!includeSubdirs && inside.find('/') != std::string_view::npos) return false;
    const std::string name = NameOf(path);
    return std::any_of(masks.begin(), masks.end(),
                       [&name](const std::string& mask) { return MatchesFileMask(name, mask); });
}

}  // namespace

// An empty folder stays empty, and a non-empty one gains its '/'. The date format is derived once,
// here.
SearchEngine::SearchEngine(const platform::RunFolder& tempFolder, std::string programFolder, SearchServices services) {
    if (!programFolder.empty() && programFolder.back() != '/') programFolder += '/';
    s_ = std::make_unique<State>(tempFolder, std::move(programFolder), std::move(services));
    s_->dateTimeFormat = DeriveDateTimeFormat();
}

SearchEngine::~SearchEngine() { DeleteExtractFolders(); }

void SearchEngine::Stop() { s_->stopRequested = true; }
bool SearchEngine::Searching() const { return s_->searching; }
bool SearchEngine::StopRequested() const { return s_->stopRequested; }
TPcreRegEx& SearchEngine::PcreRegEx1() { return s_->pattern; }
const std::string& SearchEngine::RawSearchText() const { return s_->rawSearchText; }
const std::string& SearchEngine::SearchPattern() const { return s_->searchPattern; }
const std::vector<TResultRow>& SearchEngine::Rows() const { return s_->rows; }
int64_t SearchEngine::FilesSearched() const { return s_->totals.filesSearched; }
int64_t SearchEngine::FilesWithMatches() const { return s_->totals.filesWithMatches; }
int64_t SearchEngine::TotalMatches() const { return s_->totals.totalMatches; }
const TPassedOver& SearchEngine::PassedOver() const { return s_->passedOver; }
double SearchEngine::ElapsedSeconds() const { return s_->elapsed; }
const std::string& SearchEngine::Summary() const { return s_->summary; }
const std::string& SearchEngine::DateTimeFormat() const { return s_->dateTimeFormat; }
void SearchEngine::SetDateTimeFormat(std::string format) { s_->dateTimeFormat = std::move(format); }
const std::vector<std::string>& SearchEngine::ArchiveList() const { return s_->archiveList; }
const std::vector<std::string>& SearchEngine::ExtractFolders() const { return s_->extractFolders; }
bool SearchEngine::InArchivePhase() const { return s_->inArchivePhase; }
const std::string& SearchEngine::CurrentArchive() const { return s_->currentArchive; }
const SearchServices& SearchEngine::Services() const { return s_->services; }
const std::string& SearchEngine::ProgramFolder() const { return s_->programFolder; }
const platform::RunFolder& SearchEngine::TempFolder() const { return s_->temp; }

// Failures are ignored through ec. The list is cleared even when a removal fails.
void SearchEngine::DeleteExtractFolders() {
    namespace fs = std::filesystem;
    const std::string& root = s_->temp.path();
    for (const std::string& folder : s_->extractFolders) {
        // Each extraction folder sits in a numbered folder of its own inside
        // the run folder; that one goes with it. Nothing outside is touched.
        if (folder.rfind(root, 0) != 0) continue;
        const std::string rest = folder.substr(root.size());
        // With root "/tmp/run/" and folder "/tmp/run/7/a.zip/", rest is "7/a.zip/" and top is
        // "/tmp/run/7". When rest starts with '/', top equals root and the size test below skips
        // it, so the run folder itself is never removed.
        const std::string top = root + rest.substr(0, rest.find('/'));
        std::error_code ec;
        if (top.size() > root.size()) fs::remove_all(top, ec);
    }
    s_->extractFolders.clear();
}

void SearchEngine::SetPendingSweep(platform::RunFolderSweep* sweep) { s_->sweep = sweep; }

SearchOutcome SearchEngine::Search(const SearchRequest& request, SearchHost& host) {
    State& s = *s_;
    // A Search re-entered through a pump returns here without any message.
    if (s.searching) return SearchOutcome::Ignored;

    // Validation, in its order; nothing but the two texts changes on failure.
    if (auto message = CheckFolder(request)) {
        host.ShowMessage(MessageKind::Error, "Error", *message);
        return SearchOutcome::NotStarted;
    }
    // The two texts are set only after the folder check, so a failure in the later checks leaves
    // them updated but nothing else.
    s.rawSearchText = request.searchText;
    s.searchPattern = request.searchText;
    if (auto message = CheckInputs(request)) {
        host.ShowMessage(MessageKind::Error, "Error", *message);
        return SearchOutcome::NotStarted;
    }
    // An unreadable date matters only when the date filter is on.
    if (request.dateRange && !request.unreadableDate.empty()) {
        host.ShowMessage(MessageKind::Error, "Lorvane", "'" + request.unreadableDate + "' is not a valid date");
        return SearchOutcome::NotStarted;
    }
    std::optional<int64_t> dateFrom;
    std::optional<int64_t> dateTo;
    if (request.dateRange) {
        // The from bound starts at 00:00:00 and the to bound ends at 23:59:59, so both days are
        // included whole.
        if (request.fromDate)
            dateFrom = LocalKey(request.fromDate->year, request.fromDate->month, request.fromDate->day, 0, 0, 0);
        if (request.toDate)
            dateTo = LocalKey(request.toDate->year, request.toDate->month, request.toDate->day, 23, 59, 59);
    }

    // The pattern is compiled before anything is set up: a bad one leaves
    // the previous results and their pattern as they were.
    s.searchPattern = BuildSearchPattern(request.searchText, request.literal, request.wholeWords);
    // Compiled apart from s.pattern. On an error the function returns before SearchingMark, with
    // the old pattern object untouched.
    TPcreRegEx scratch;
    scratch.SetRegEx(s.searchPattern);
    scratch.SetOptions(PatternOptions(request.caseSensitive));
    try {
        scratch.Compile();
    } catch (const TPcreRegExError& e) {
        host.ShowMessage(MessageKind::Error, "Lorvane", e.what());
        return SearchOutcome::NotStarted;
    }

    SearchingMark mark(s.searching);
    host.SearchStarting(request);
    s.inArchivePhase = false;
    // Reset here, so a Stop from an earlier search does not end this one.
    s.stopRequested = false;
    s.totals = SearchTotals{};
    s.passedOver.Clear();
    s.pattern = std::move(scratch);
    // The listed rows are copied before s.rows is cleared. The listed loop walks this copy while
    // the walks refill s.rows.
    const std::vector<TResultRow> listed = request.searchListedOnly ? request.listedRows : std::vector<TResultRow>{};
    s.rows.clear();
    const std::string includeMasks = IncludeMasks(request.fileSpec, request.searchArchives);
    s.archiveList.clear();
    // Old run folders are removed first because the archives need their room. A listed-files
    // search keeps the extraction folders, since its rows may live in them.
    const bool sweeping = s.sweep != nullptr && !s.sweep->Done();
    const bool deleting = !request.searchListedOnly && !s.extractFolders.empty();
    if (sweeping || deleting) {
        host.ShowStatus("Deleting temporary files");
        // Stop ends the wait; the search then ends at its first file.
        while (sweeping && !s.sweep->Step() && !s.stopRequested) host.PumpMessages();
        if (deleting) DeleteExtractFolders();
        host.ShowStatus("");
    }
    const auto started = std::chrono::steady_clock::now();

    // The search counts with its own compiled copy, so that whatever the
    // window does with the shared pattern object while messages are pumped
    // cannot disturb a count.
    TPcreRegEx working;
    working.SetRegEx(s.pattern.RegEx());
    working.SetOptions(s.pattern.Options());
    MatchCounter counter(working);
    FileSearchOptions options;
    // A listed-files search applies no exclude masks.
    if (!request.searchListedOnly) options.excludeMasks = ExcludeMasks(request.exclude);
    options.searchArchives = request.searchArchives;
    options.textFiles = request.textFiles;
    options.binaryFiles = request.binaryFiles;
    options.dateRange = request.dateRange;
    options.dateFrom = dateFrom;
    options.dateTo = dateTo;
    options.dateTimeFormat = s.dateTimeFormat;
    options.programFolder = s.programFolder;
    // One view of the disk's room for the kept texts and the extractions.
    const RoomFunction roomAt = s.services.roomAboveReserve ? s.services.roomAboveReserve : platform::RoomAboveReserve;
    options.roomAboveReserve = roomAt;
    // The context refers to s.stopRequested and s.passedOver, so Stop and the passed-over tally
    // act on the engine's own state.
    const TSearchContext context(host, s.stopRequested, s.passedOver);
    FileSearch files(std::move(options), working, counter, s.services, s.temp, host, context,
                     FileSearchOutput{s.rows, s.totals, s.archiveList});

    TTreeScanner walker;
    walker.Pump = context.PumpHook();
    // Without sub-folders, KeepScanning is cleared for each folder found.
    walker.OnDirectoryFound = [&request](TTreeScanner& w) {
        if (!request.includeSubdirs) w.KeepScanning = false;
    };
    walker.OnFileFound = [&files](TTreeScanner& w) { files.FileFound(w); };

    if (request.searchListedOnly) {
        for (const TResultRow& row : listed) {
            // A member row is looked for in its extracted member's folder, any other row in its
            // Directory. The mask is the row's exact file name.
            walker.InitialDirectory = !row.MemberPath.empty() ? FolderOf(row.MemberPath) : row.Directory;
            walker.FileMask = row.FileName;
            files.SetListedName(row.FileName);
            walker.Execute();
        }
        // Cleared after the loop so that later walks carry no listed name.
        files.SetListedName(std::nullopt);
    } else {
        // One full walk of the selected folder per mask.
        for (const std::string& mask : WalkMasks(includeMasks)) {
            walker.InitialDirectory = request.folder;
            walker.FileMask = mask;
            walker.Execute();
        }
    }

    // No archive phase runs unless an extraction service is supplied.
    if (!s.archiveList.empty() && s.services.extractArchive) {
        // Counted once here, so the loop works only on the archives queued before the phase began.
        const size_t queued = s.archiveList.size();
        const std::vector<std::string> masks = ArchivePhaseMasks(request.fileSpec);
        s.inArchivePhase = true;
        for (size_t i = 0; i < queued; ++i) {
            // The pump comes before the Stop check, so a Stop pressed while the previous archive
            // finished ends the phase here.
            context.Pump();
            if (context.StopRequested()) break;
            const std::string archive = s.archiveList[i];
            s.currentArchive = archive;
            // An empty result means no folder was made. The archive is then skipped and nothing is
            // recorded.
            const std::string dir = s.temp.MakeUniqueFolder(NameOf(archive));
            if (dir.empty()) continue;
            s.extractFolders.push_back(dir);
            // An archive of no known kind (the per-file step queues none)
            // extracts nothing; its empty folder is walked all the same.
            const FormatRow* format = FindFormat(UpperExtension(NameOf(archive)));
            if (format && IsArchive(*format)) {
                ArchiveJob job;
                job.archivePath = archive;
                job.extractDir = dir;
                job.kind = format->archive;
                job.context = &context;
                job.roomAt = roomAt;
                // The share is taken from the room at this archive's turn, and i + 1 == queued
                // marks the last archive.
                job.roomShare = ArchiveRoomShare(roomAt(dir), i + 1 == queued);
                // Tells the extractor whether the walks below would search a member at this path,
                // using the same folder, mask, sub-folder and name/date tests as those walks.
                job.memberSearched = [&](const std::string& path, std::optional<int64_t> modified) {
                    return PhaseWouldSearch(dir, path, masks, request.includeSubdirs) &&
                           files.PassesNameAndDate(NameOf(path), modified);
                };
                host.ShowStatus(std::string(format->caption) + archive);
                s.services.extractArchive(job, host);
            }
            files.SetArchive(archive, dir);
            // Rows from this index on come from this archive's walks, and only these are checked
            // when members are deleted.
            const size_t firstRow = s.rows.size();
            for (const std::string& mask : masks) {
                walker.InitialDirectory = dir;
                walker.FileMask = mask;
                walker.Execute();
            }
            // Members that gave no row take room the archives after them
            // need; those with a row stay for the match list, the viewers,
            // Replace and a later listed-files search.
            DeleteMembersWithoutRow(dir, s.rows, firstRow);
        }
    }

    // Measured from after the sweep, so the time spent deleting is not counted.
    s.elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    s.summary = SummaryText(s.totals.totalMatches, s.totals.filesWithMatches, s.totals.filesSearched, s.stopRequested,
                            s.elapsed);
    host.ShowStatus(s.summary);
    host.SearchEnding();
    // "No files found" takes precedence over "No matches found". Both messages follow
    // SearchEnding.
    if (s.totals.filesSearched == 0) {
        host.ShowMessage(MessageKind::Information, "Message", "No files found");
        return SearchOutcome::NoFiles;
    }
    if (s.totals.totalMatches < 1) {
        host.ShowMessage(MessageKind::Information, "Information", "No matches found");
        return SearchOutcome::NoMatches;
    }
    return SearchOutcome::Found;
}

}  // namespace lorvane::app::search
