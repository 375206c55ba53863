#include "app/search/filesearch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>

#include "app/core/fileops.h"
#include "app/core/treescan.h"
#include "platform/files/uniquefd.h"
#include "app/search/convertertext.h"
#include "app/search/filedate.h"
#include "app/search/filekind.h"
#include "app/search/filereader.h"
#include "app/search/keptext.h"
#include "app/search/matchcounter.h"
#include "app/search/pcreregex.h"
#include "app/search/searchcontext.h"
#include "app/search/searchhost.h"
#include "app/search/textlines.h"
#include "app/search/utf16copy.h"
#include "app/search/wildcard.h"
#include "platform/files/regularfile.h"
#include "platform/files/runfolder.h"
#include "platform/text/wordperfect.h"

namespace lorvane::app::search {

struct FileSearch::Found {
    FileKind kind = FileKind::Text;
    std::string ext;
    int64_t size = 0;
    int64_t mtime = INT64_MIN;          // INT64_MIN when it could not be read
    LinePieceReader* pieces = nullptr;  // holding the first read of a file whose kind it told
    std::string pdfText;
    std::string docText;
    std::string ansiCopy;

    void RemoveTempFiles() {
        for (std::string* p : {&pdfText, &docText, &ansiCopy}) {
            if (!p->empty()) ::unlink(p->c_str());
            p->clear();
        }
    }
};

namespace {

// The kinds whose bytes the search reads itself, or hands whole to the PDF
// converter: over the file limit these are not searched.
bool ReadWhole(FileKind kind) {
    return kind == FileKind::Text || kind == FileKind::Utf16 || kind == FileKind::RawBinary || kind == FileKind::Pdf;
}

// Pieces of a text file counted at a time; the first read is smaller, so
// that a large binary file that is then read whole or passed over costs
// little more than its first bytes.
constexpr size_t kCountPieceBytes = 256u << 10;
constexpr size_t kFirstReadBytes = 64u << 10;

}  // namespace

FileSearch::FileSearch(FileSearchOptions options, TPcreRegEx& pattern, MatchCounter& counter,
                       const SearchServices& services, const platform::RunFolder& temp, SearchHost& host,
                       const TSearchContext& context, FileSearchOutput out)
    : options_(std::move(options)),
      pattern_(pattern),
      counter_(counter),
      services_(services),
      temp_(temp),
      host_(host),
      context_(context),
      out_(out) {}

void FileSearch::SetArchive(std::string archive, std::string extractDir) {
    inArchivePhase_ = true;
    currentArchive_ = std::move(archive);
    extractDir_ = std::move(extractDir);
}

void FileSearch::FileFound(TTreeScanner& walker) { SearchFile(walker.FileFound(), &walker); }

void FileSearch::SearchFile(const std::string& path, TTreeScanner* walker) {
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Linux names may hold "*", "?" or "[": a listed file is its exact name.
    if (listedName_ && name != *listedName_) return;

    std::optional<int64_t> modified;
    if (options_.dateRange) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) modified = static_cast<int64_t>(st.st_mtime);
    }
    if (!PassesNameAndDate(name, modified)) return;

    context_.Pump();

    if (context_.StopRequested()) {
        if (walker != nullptr) walker->KeepScanning = false;
        return;
    }

    Found f;
    f.ext = UpperExtension(name);
    const bool archiveExt = IsArchiveExtension(f.ext);
    if (!options_.searchArchives && archiveExt) return;

    f.kind = KindByExtension(f.ext);
    ReadOnlyFile file(path);
    std::optional<LinePieceReader> pieces;
    int64_t size = 0;
    int64_t mtime = 0;
    const bool statOk = file.Stat(size, mtime);
    // Known by extension: only the size is read, and a file that cannot be
    // opened is still searched (with size 0).
    f.size = statOk ? size : 0;
    if (f.kind == FileKind::Text) {
        if (!file.IsOpen()) return;
        if (options_.searchArchives && archiveExt) {
            const std::string_view signature = ArchiveSignature(f.ext);
            if (file.ReadHead(signature.size()) == signature) out_.archiveList.push_back(path);
            return;
        }
        // The kind comes from the first read, which a text then counts as
        // it stands instead of reading it again.
        pieces.emplace(file, buffer_, kCountPieceBytes);
        const size_t probe = static_cast<size_t>(std::min<int64_t>(std::max<int64_t>(size, 0), kKindProbeBytes));
        f.kind = KindByContent(pieces->Head(kFirstReadBytes).substr(0, probe));
        f.pieces = &*pieces;
    }

    const bool binary = f.kind != FileKind::Text && f.kind != FileKind::Utf16;
    if (binary && !options_.binaryFiles) return;
    if (!binary && !options_.textFiles) return;

    host_.ShowStatus(" Searching " + path);
    ++out_.totals.filesSearched;
    if (statOk) f.mtime = mtime;

    if (f.size > static_cast<int64_t>(kMaxFileBytes) && ReadWhole(f.kind)) {
        // Counted as searched, but never read: said at the end of the search.
        context_.PassedOver(PassedOverReason::FileTooLarge);
        return;
    }

    int64_t count = 0;
    try {
        count = CountText(path, f, &file);
    } catch (const std::exception&) {
        // A failure the steps do not foresee (memory, a reader's own error):
        // the file stays counted and gets no row.
        f.RemoveTempFiles();
        return;
    }
    if (count != 0) {
        AddRow(path, f, count);
    } else {
        f.RemoveTempFiles();
    }
}

bool FileSearch::PassesNameAndDate(const std::string& name, std::optional<int64_t> modified) const {
    for (const std::string& mask : options_.excludeMasks) {
        if (WildcardMatch(name, mask)) return false;
    }
    // A date that cannot be read passes.
    if (options_.dateRange && modified) {
        if (const auto dt = LocalDateTime(*modified)) {
            const int64_t key = LocalKey(*dt);
            if (options_.dateFrom && !(*options_.dateFrom < key)) return false;
            if (options_.dateTo && !(key < *options_.dateTo)) return false;
        }
    }
    return true;
}

int64_t FileSearch::CountText(const std::string& path, Found& f, ReadOnlyFile* file) {
    switch (f.kind) {
        case FileKind::Spreadsheet: {
            file->Close();
            std::optional<int64_t> cells;
            BoundStop stop = BoundStop::None;
            if (services_.searchSpreadsheet)
                cells = services_.searchSpreadsheet(path, SpreadsheetKindOf(f.ext), pattern_, nullptr, &stop);
            if (!cells) {
                --out_.totals.filesSearched;  // a workbook that does not load was not searched
                return 0;
            }
            TellBoundStop(stop, PassedOverReason::WorkbookCut);
            return *cells;
        }
        case FileKind::Pdf: {
            file->Close();
            f.size = app::fileops::TFileInfo(path).GetSize();
            f.pdfText = temp_.MakeTempFile("PDF", ".txt");
            if (f.pdfText.empty()) return TextNotKept(f);
            // Read through a pipe and kept up to its bound: the converter's
            // text never lands whole on the disk.
            ConverterText text(options_.maxPdfTextChars);
            // The converter reads the file opened here, never its path: what
            // stands there now may be a FIFO, which would keep it waiting.
            const platform::UniqueFd pdf(platform::OpenRegularFile(path));
            if (pdf) {
                const std::vector<std::string> args = {
                    "-layout", "-q", "-enc", "UTF-8", platform::DescriptorPath(app::fileops::kChildInputFd), "-"};
                app::fileops::RunAndRead(options_.programFolder + "pdftext", args, context_.PumpHook(),
                                         context_.StopHook(), pdf.get(),
                                         [&text](std::string_view piece) { return text.Add(piece); });
            }
            if (context_.StopRequested()) {
                // The converter was ended: its partial text is of no use.
                f.RemoveTempFiles();
                return 0;
            }
            // The converter writes UTF-8; everything after it reads code-page text.
            const std::string content = text.Take();
            if (const KeepResult kept = Keep(f.pdfText, content); kept != KeepResult::Kept) return TextNotKept(f, kept);
            if (text.Cut()) context_.PassedOver(PassedOverReason::PdfTextCut);
            return counter_.CountWhole(PdfSearchText(content));
        }
        case FileKind::Document: {
            file->Close();
            f.docText = temp_.MakeTempFile("DX", ".txt");
            std::string text;
            BoundStop stop = BoundStop::None;
            const bool ok = services_.readDocument && services_.readDocument(path, DocumentKindOf(f.ext), text, &stop);
            if (!ok) text.clear();
            if (const KeepResult kept = Keep(f.docText, JoinLinesCrLf(text)); kept != KeepResult::Kept)
                return TextNotKept(f, kept);
            if (ok) TellBoundStop(stop, PassedOverReason::DocumentCut);
            f.size = app::fileops::TFileInfo(path).GetSize();
            return counter_.CountWhole(CrLfToBlank(text));
        }
        case FileKind::RawBinary: {
            size_t got = 0;
            const uint64_t limit = f.size > 0 ? static_cast<uint64_t>(f.size) : 0;
            if (!file->ReadAll(buffer_, got, limit)) got = 0;
            file->Close();
            const std::span<char> bytes(buffer_.Data(), got);
            platform::BlankWordPerfectCodes(bytes);
            std::replace(bytes.begin(), bytes.end(), '\0', '\x01');
            const int64_t count = counter_.CountWhole(std::string_view(bytes.data(), bytes.size()));
            buffer_.FileDone(got);
            return count;
        }
        case FileKind::Text: {
            // A match never spans a line break, so pieces that end after one
            // count as the whole text; a NUL byte ends the text.
            int64_t count = 0;
            std::optional<LinePieceReader> own;
            LinePieceReader& pieces = f.pieces != nullptr ? *f.pieces : own.emplace(*file, buffer_, kCountPieceBytes);
            const bool read = pieces.ForEach([&](std::string_view piece) {
                const std::string_view text = CutAtNul(piece);
                count += counter_.CountLines(text);
                return text.size() == piece.size();
            });
            file->Close();
            return read ? count : 0;
        }
        case FileKind::Utf16: {
            f.ansiCopy = temp_.MakeTempFile("UNI", ".txt");
            if (f.ansiCopy.empty()) return TextNotKept(f);
            // Counted as the copy is made; a NUL byte ends the counted text.
            int64_t count = 0;
            bool counting = true;
            const auto room = options_.roomAboveReserve ? options_.roomAboveReserve(temp_.path()) : std::nullopt;
            const Utf16CopyResult copied =
                WriteUtf16Copy(*file, buffer_, f.ansiCopy, room, options_.utf16PieceBytes, [&](std::string_view piece) {
                    if (!counting) return;
                    const std::string_view text = CutAtNul(piece);
                    count += counter_.CountLines(text);
                    counting = text.size() == piece.size();
                });
            file->Close();
            if (copied == Utf16CopyResult::NotKept || copied == Utf16CopyResult::OverFileSizeLimit) {
                f.ansiCopy.clear();
                return TextNotKept(f, copied == Utf16CopyResult::OverFileSizeLimit ? KeepResult::OverFileSizeLimit
                                                                                   : KeepResult::NoRoom);
            }
            // An unreadable file is one empty line, as a text file is.
            return copied == Utf16CopyResult::Written ? count : 0;
        }
    }
    return 0;
}

KeepResult FileSearch::Keep(std::string& tempPath, std::string_view text) {
    const KeepResult kept = KeepText(tempPath, text, temp_.path(), options_.roomAboveReserve);
    if (kept != KeepResult::Kept) tempPath.clear();
    return kept;
}

int64_t FileSearch::TextNotKept(Found& f, KeepResult why) {
    f.RemoveTempFiles();
    --out_.totals.filesSearched;
    context_.PassedOver(why == KeepResult::OverFileSizeLimit ? PassedOverReason::TextFileSizeLimit
                                                             : PassedOverReason::TextNoRoom);
    return 0;
}

void FileSearch::TellBoundStop(BoundStop stop, PassedOverReason cut) const {
    // Stopped before any text, the file stays counted as searched, as one
    // over the size limit of a file is.
    if (stop == BoundStop::AfterText) context_.PassedOver(cut);
    if (stop == BoundStop::BeforeText) context_.PassedOver(PassedOverReason::FileTooLarge);
}

void FileSearch::AddRow(const std::string& path, const Found& f, int64_t count) {
    TResultRow row;
    const size_t slash = path.rfind('/');
    row.FileName = slash == std::string::npos ? path : path.substr(slash + 1);
    row.Directory = inArchivePhase_ ? currentArchive_ : path.substr(0, slash == std::string::npos ? 0 : slash + 1);
    row.Matches = count;
    row.NumMatches = std::to_string(count);
    row.FileType = FileTypeLetter(f.kind);
    row.Size = f.size;
    row.FileSize = FormatFileSize(f.size);
    // Formatted only here: most files searched get no row.
    const auto dt = f.mtime != INT64_MIN ? LocalDateTime(f.mtime) : std::nullopt;
    row.FileDate = dt ? FormatFileDateTime(options_.dateTimeFormat, *dt) : UnreadableFileDate(options_.dateTimeFormat);
    row.ModifiedUnix = dt ? f.mtime : INT64_MIN;
    if (inArchivePhase_) {
        row.MemberPath = path;
        row.MemberName = path.rfind(extractDir_, 0) == 0 ? path.substr(extractDir_.size()) : row.FileName;
    }
    row.PdfTextPath = f.pdfText;
    row.DocTextPath = f.docText;
    row.AnsiCopyPath = f.ansiCopy;
    out_.rows.push_back(std::move(row));
    ++out_.totals.filesWithMatches;
    out_.totals.totalMatches += count;
    host_.RowAdded(out_.rows.back(), out_.rows.size() - 1);
}

}  // namespace lorvane::app::search
