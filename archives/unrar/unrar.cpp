// The RAR component's extraction run and member loop.
#include "archives/unrar/unrar.h"

#include <utility>

#include "archives/core/errorcodes.h"
#include "archives/core/paths.h"
#include "archives/layers/rarlibrary.h"

namespace lorvane::archives {
namespace {

constexpr int kModeSkip = 0;
constexpr int kModeTest = 1;
constexpr int kModeExtract = 2;

// Closes the layer's handle once, however the member loop ends.
class LayerHandle {
public:
    explicit LayerHandle(void* handle) : handle_(handle) {}
    ~LayerHandle() {
        if (handle_) RarLibrary().close(handle_);
    }
    LayerHandle(const LayerHandle&) = delete;
    LayerHandle& operator=(const LayerHandle&) = delete;

private:
    void* handle_;
};

uint64_t UnpackedSize(const lorvane_rar_header& header) {
    return (static_cast<uint64_t>(header.unp_size_high) << 32) | header.unp_size;
}

}  // namespace

void TUnRar::ExtractArchive(std::unique_ptr<TStream32>&) {
    highSizes_.Clear();
    pending_ = nullptr;
    try {
        if (!RarLibraryLoaded()) RaiseError(currentVolume_, "", "0", E_NO_RAR_LIBRARY);
        ExtractFiles(currentVolume_, !WritesToFiles());
    } catch (...) {
        // Every failure has been reported where it happened.
    }
    output_.reset();
    highSizes_.Clear();
    handle_ = nullptr;
}

void TUnRar::ExtractFiles(const std::string& archiveName, bool testMode) {
    bytesToProcess_ = 0;
    bytesRemaining_ = 0;
    filesExtracted_ = 0;
    ScanHeaders(archiveName, true);

    lorvane_rar_open_data open{};
    open.archive_name = archiveName.c_str();
    open.open_mode = LORVANE_RAR_OM_EXTRACT;
    open.open_options = TranslateOemChar ? 0u : static_cast<unsigned>(LORVANE_RAR_OPEN_ANSI_NAMES);
    const RarLibraryEntries& library = RarLibrary();
    void* handle = library.open(&open);
    LayerHandle closer(handle);
    if (!handle || open.open_result != LORVANE_RAR_SUCCESS)
        RaiseError(archiveName, "", "0",
                   MapRarError(open.open_result ? static_cast<int>(open.open_result) : LORVANE_RAR_EOPEN));
    handle_ = handle;
    library.setCallback(handle, &TUnRar::Callback, reinterpret_cast<intptr_t>(this));

    try {
        // The layer asks for the further volumes of a set before it gives the
        // first header; each one it gets is walked as well.
        lorvane_rar_header header{};
        int read = library.readHeader(handle, &header);
        if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
        if (read != LORVANE_RAR_SUCCESS) {
            ReportError(archiveName, "", "0", E_BAD_FILE_HEADER);
            return;
        }
        for (;;) {
            if (GetCancel() || fileIndex_ >= highSizes_.Count()) break;
            bool stop = false;
            const int result = ExtractMember(header, highSizes_.Get(fileIndex_), testMode, stop);
            if (result != 0 || stop) {
                // The run ends at the first member that fails; when its data
                // is damaged, the members after it are lost with it.
                if (result != 0 && (memberDamaged_ || result == LORVANE_RAR_BAD_DATA))
                    PassOverRestDamaged(fileIndex_ + 1);
                break;
            }
            ++fileIndex_;
            read = library.readHeader(handle, &header);
            if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
            if (read != LORVANE_RAR_SUCCESS) {
                // The end of the archive is no failure; anything else would
                // otherwise pass for one. Right after a damaged member it is
                // the same damage, and ends the run as it would.
                if (read != LORVANE_RAR_END_ARCHIVE) {
                    ReportError(archiveName, "", "0", MapRarError(read));
                    if (memberDamaged_) PassOverRestDamaged(fileIndex_);
                }
                break;
            }
            if (fileIndex_ >= highSizes_.Count()) break;
        }
    } catch (const E_RAISE&) {
    }
    handle_ = nullptr;
}

void TUnRar::PassOverRestDamaged(size_t from) {
    if (GetCancel()) return;
    for (size_t i = from; i < highSizes_.Count(); ++i) {
        if (highSizes_.Get(i).wanted) {
            PassOver(ArchiveFile(), TPassOverReason::poRestDamaged);
            return;
        }
    }
}

int TUnRar::ExtractMember(const lorvane_rar_header& header, const TRarWalkEntry& entry, bool testMode, bool& stop) {
    memberDamaged_ = false;
    memberSize_ = static_cast<int64_t>(UnpackedSize(header) & 0x3FFFFFFFFFFFFFFF);
    memberBytesLeft_ = memberSize_;
    processMode_ = kModeSkip;
    memberCut_ = false;
    headerName_.assign(header.file_name ? header.file_name : "", header.file_name ? header.file_name_size : 0);
    std::string name = headerName_;
    while (!name.empty() && static_cast<unsigned char>(name.back()) <= ' ') name.pop_back();
    storedName_ = SlashToBackslash(name);
    BuildOutputFileName(storedName_);

    // The walk and the layer must speak of the same member, or the stored
    // CRC and date below would belong to another one.
    if (UnpackedSize(header) != entry.unpacked) {
        ReportError(currentVolume_, "", "0", E_BAD_FILE_HEADER);
        stop = true;
        return 0;
    }
    if (entry.IsFolder() || (header.flags & LORVANE_RAR_FILE_DIRECTORY)) return 0;
    // Links are never created: a link could lead a later member out of
    // ExtractDir.
    if (header.flags & LORVANE_RAR_FILE_LINK) return ProcessFile(kModeSkip);
    if (!IsMemberSelected(storedName_, FileSpec, RecurseDirs, &ExcludeSpec)) return ProcessFile(kModeSkip);
    if (header.flags & LORVANE_RAR_FILE_ENCRYPTED) {
        // The layer cannot decipher RAR data, so no password is asked for.
        ReportError(storedName_, "", "0", E_UNSUPPORTED_ARCHIVE);
        stop = true;
        return 0;
    }

    if (!MemberWithinBudget(UnpackedSize(header) & 0x3FFFFFFFFFFFFFFF, entry.dosTime)) return ProcessFile(kModeSkip);
    RunningCrc32 = 0xFFFFFFFFu;
    if (!BeginMember(false)) return ProcessFile(kModeSkip);
    const int mode = testMode ? kModeTest : kModeExtract;
    if (mode == kModeExtract && (outputPath_.empty() || !CreateOutputFile(output_, outputPath_))) {
        // A name that cleans to nothing is written nowhere, silently; any
        // other is told as a failed write, with the system's words.
        if (!outputPath_.empty()) {
            PassOverUncreated(entry.dosTime);
            ReportError(outputPath_, "", currentVolume_, E_OPEN_ERROR);
        }
        if (filesExtracted_ > 0) --filesExtracted_;
        return ProcessFile(kModeSkip);
    }
    processMode_ = mode;
    writeFailed_ = false;
    memberRoom_ = memberSize_;
    overrun_ = false;
    int result = 0;
    try {
        result = ProcessFile(mode);
    } catch (...) {
        processMode_ = kModeSkip;
        output_.reset();
        throw;
    }
    processMode_ = kModeSkip;
    if (memberCut_) {
        // Its file is gone and the tally told; the walk goes on.
        output_.reset();
        return 0;
    }
    if (result == LORVANE_RAR_UNKNOWN_FORMAT) {
        // A member the layer cannot decode leaves no file to be searched.
        if (mode == kModeExtract) DiscardOutputFile(output_, outputPath_);
        if (filesExtracted_ > 0) --filesExtracted_;
        return result;
    }
    if (mode == kModeExtract)
        CloseOutputFile(output_, outputPath_, entry.dosTime, entry.host == 3 ? 0x20u : entry.attributes);
    // A member the layer could not deliver whole is no more extracted than
    // one whose CRC fails, and fails the check whatever its CRC came to: the
    // part that did arrive may well match the CRC its own volume gives. So
    // does one that came out longer than its size.
    const bool delivered = result == LORVANE_RAR_SUCCESS && !overrun_;
    const bool crcPassed = CheckCrc(32, delivered ? entry.crc : RunningCrc32 ^ 1u);
    const bool damaged = !crcPassed || result != LORVANE_RAR_SUCCESS;
    if (damaged && filesExtracted_ > 0) --filesExtracted_;
    // Its file stays and is searched as far as its data could be read: told
    // once, so that it is not taken for the whole member. A cancelled run
    // tells nothing: the cancel alone may have left the member short.
    if (damaged && mode == kModeExtract && !GetCancel()) {
        memberDamaged_ = true;
        PassOver(outputPath_, TPassOverReason::poDamagedData, OutputFileDate(entry.dosTime));
    }
    return result;
}

int TUnRar::ProcessFile(int mode) {
    const int operation = mode == kModeSkip   ? LORVANE_RAR_SKIP
                          : mode == kModeTest ? LORVANE_RAR_TEST
                                              : LORVANE_RAR_EXTRACT;
    const int result = RarLibrary().process(handle_, operation, nullptr, nullptr);
    if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
    // A member cut short stopped the layer itself, which is no failure of
    // the archive.
    if (result != LORVANE_RAR_SUCCESS && !memberCut_) ReportError(storedName_, "", "0", MapRarError(result));
    return result;
}

}  // namespace lorvane::archives
