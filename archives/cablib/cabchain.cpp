/*
 * Manages a chain of cabinet files joined through libmspack, so that a file spanning several
 * cabinets can be extracted. links_ holds the cabinets in set order, and home_ indexes the one the
 * chain was made for. LoadPrevious puts earlier cabinets in front while the first folder keeps
 * continuing backwards, and LoadNext appends later ones, asking the caller for each. Extract opens
 * the home cabinet if needed, finds the merged folder by its ordinal and describes the file to
 * libmspack from its own record. The destructor closes the joined set through one cabinet.
 */
#include "archives/cablib/cabchain.h"

#include <sys/stat.h>

#include <cstring>
#include <utility>

#include "archives/core/paths.h"

namespace lorvane::archives::cablib {

// A name holding either path separator is refused, so a stored next or previous name can only
// point inside the given folder; the lookup ignores case.
std::string ResolveInFolder(const std::string& folder, const std::string& name) {
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos) return std::string();
    return archives::FindFileCaseless(folder, name);
}

// Every libmspack code not listed counts as a corrupt cabinet.
int MapLibraryError(int mspackError) {
    switch (mspackError) {
        case MSPACK_ERR_OK: return LORVANE_CAB_ERROR_NONE;
        case MSPACK_ERR_OPEN: return LORVANE_CAB_ERROR_CABINET_NOT_FOUND;
        case MSPACK_ERR_WRITE: return LORVANE_CAB_ERROR_TARGET_FILE;
        case MSPACK_ERR_NOMEMORY: return LORVANE_CAB_ERROR_ALLOC_FAIL;
        case MSPACK_ERR_SIGNATURE: return LORVANE_CAB_ERROR_NOT_A_CABINET;
        default: return LORVANE_CAB_ERROR_CORRUPT_CABINET;
    }
}

// The chain starts with the home link only, holding the records it was given, and that link is not
// opened until OpenHome.
CabChain::CabChain(CabContext& context, const std::string& path, CabinetRecords records) : context_(context) {
    auto home = std::make_unique<Link>();
    home->path = path;
    home->records = std::move(records);
    links_.push_back(std::move(home));
}

CabChain::~CabChain() {
    // Cabinets joined by libmspack are freed together through any of them.
    for (const auto& link : links_) {
        if (link->cabinet) {
            context_.decompressor()->close(context_.decompressor(), link->cabinet);
            break;
        }
    }
}

int CabChain::OpenLink(Link& link) {
    struct stat st {};
    // Device and inode identify the file, so an already opened cabinet reached under another name
    // is refused rather than joined twice.
    if (::stat(link.path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return LORVANE_CAB_ERROR_CABINET_NOT_FOUND;
    for (const auto& other : links_)
        if (other.get() != &link && other->cabinet && other->device == st.st_dev && other->inode == st.st_ino)
            return LORVANE_CAB_ERROR_WRONG_CABINET;
    link.device = st.st_dev;
    link.inode = st.st_ino;
    // The records are read from the file itself before libmspack opens it.
    int error = ReadCabinetRecords(context_, link.path, link.records);
    if (error != LORVANE_CAB_ERROR_NONE) return error;
    mscab_decompressor* d = context_.decompressor();
    link.cabinet = d->open(d, link.path.c_str());
    if (!link.cabinet) {
        int last = d->last_error(d);
        // A null cabinet without a library error is still reported as corrupt.
        return last == MSPACK_ERR_OK ? LORVANE_CAB_ERROR_CORRUPT_CABINET : MapLibraryError(last);
    }
    return LORVANE_CAB_ERROR_NONE;
}

int CabChain::OpenHome() {
    // homeState_ caches the first result (-1 means not yet tried), so a failed open is not tried
    // again.
    if (homeState_ == -1) {
        Link& home = *links_[home_];
        // OpenLink overwrites the records, and this copy restores the ones given to the
        // constructor.
        CabinetRecords keep = home.records;
        homeState_ = OpenLink(home);
        // The records the pass announced stay the ones it works with.
        home.records = std::move(keep);
    }
    return homeState_;
}

bool CabChain::LoadPrevious(const FileRecord& file) {
    // Only a file in folder 0 of a home cabinet whose first folder continues from an earlier one
    // needs previous cabinets; for any other file nothing is loaded and the call succeeds.
    if (Home().FolderOf(file) != 0 || !Home().FirstFolderContinued()) return true;
    if (OpenHome() != LORVANE_CAB_ERROR_NONE) return false;
    mscab_decompressor* d = context_.decompressor();
    for (;;) {
        Link& front = *links_.front();
        // The file's folder reaches back into the cabinet before `front`
        // when it starts there: always for the home cabinet (checked above),
        // and for an earlier one when that holds a single folder.
        const bool reaches = &front == links_[home_].get() || front.records.folderCount == 1;
        if (!reaches || !front.records.FirstFolderContinued()) return true;
        // A missing previous name or the kMaxLinks limit ends the walk with failure.
        if (!front.records.HasPrev() || links_.size() >= kMaxLinks) return false;
        auto link = std::make_unique<Link>();
        link->path = ResolveInFolder(archives::ExtractFilePath(front.path), front.records.prevName);
        if (link->path.empty() || OpenLink(*link) != LORVANE_CAB_ERROR_NONE) {
            if (link->cabinet) d->close(d, link->cabinet);
            return false;
        }
        // prepend puts the new cabinet before front in libmspack's view; if it fails, the new
        // cabinet joined nothing and is closed on its own.
        if (d->prepend(d, front.cabinet, link->cabinet) != MSPACK_ERR_OK) {
            d->close(d, link->cabinet);
            return false;
        }
        links_.push_front(std::move(link));
        // Putting a link in front shifts every index, so home_ moves to keep pointing at the home
        // cabinet.
        ++home_;
    }
}

int CabChain::AppendNext(AskNext ask, void* self) {
    Link& last = *links_.back();
    // The limit is checked before the caller is asked anything.
    if (links_.size() >= kMaxLinks) return LORVANE_CAB_ERROR_WRONG_CABINET;
    mscab_decompressor* d = context_.decompressor();
    std::string name = last.records.nextName;
    std::string folder = archives::ExtractFilePath(last.path);
    std::string refused;
    int error = LORVANE_CAB_ERROR_NONE;
    for (int asked = 0; asked < kMaxAsks; ++asked) {
        // ask may change name and folder and is shown the previous attempt's error; -1 from it
        // aborts.
        if (ask(self, last.records, error, name, folder) == -1) return LORVANE_CAB_ERROR_USER_ABORT;
        // The trailing slash makes folder + name a full path, both for the lookup and for the
        // repeat check.
        if (!folder.empty() && folder.back() != '/') folder += '/';
        // The same answer to a repeated question would loop for ever.
        if (error != LORVANE_CAB_ERROR_NONE && folder + name == refused) return error;
        refused = folder + name;
        auto link = std::make_unique<Link>();
        link->path = ResolveInFolder(folder, name);
        error = link->path.empty() ? static_cast<int>(LORVANE_CAB_ERROR_CABINET_NOT_FOUND) : OpenLink(*link);
        // A cabinet that opens is still refused when its set id differs or it has no previous
        // link, since then it cannot follow last.
        if (error == LORVANE_CAB_ERROR_NONE && (link->records.setId != last.records.setId || !link->records.HasPrev()))
            error = LORVANE_CAB_ERROR_WRONG_CABINET;
        if (error == LORVANE_CAB_ERROR_NONE && d->append(d, last.cabinet, link->cabinet) != MSPACK_ERR_OK)
            error = LORVANE_CAB_ERROR_WRONG_CABINET;
        if (error == LORVANE_CAB_ERROR_NONE) {
            links_.push_back(std::move(link));
            return LORVANE_CAB_ERROR_NONE;
        }
        // A refused candidate is closed before asking again; after kMaxAsks attempts the last
        // error is returned.
        if (link->cabinet) d->close(d, link->cabinet);
    }
    return error;
}

int CabChain::LoadNext(const FileRecord& file, AskNext ask, void* self) {
    // A file that does not run into the next cabinet needs nothing more.
    if (!file.IntoNext()) return LORVANE_CAB_ERROR_NONE;
    if (int error = OpenHome(); error != LORVANE_CAB_ERROR_NONE) return error;
    size_t at = home_;
    FileRecord part = file;
    while (part.IntoNext()) {
        // A cabinet is appended only when the walk reaches the end of links_, so cabinets already
        // loaded are reused.
        if (at + 1 == links_.size()) {
            if (int error = AppendNext(ask, self); error != LORVANE_CAB_ERROR_NONE) return error;
        }
        ++at;
        // The same file seen from the next cabinet tells whether it goes on.
        const FileRecord* next = nullptr;
        for (const FileRecord& candidate : links_[at]->records.files) {
            // The continuation must be marked as coming from the previous cabinet and match the
            // original file's size, offset and name.
            if (candidate.FromPrevious() && candidate.size == file.size && candidate.offset == file.offset &&
                candidate.name == file.name) {
                next = &candidate;
                break;
            }
        }
        // When no continuation is found, the walk stops and the call still succeeds.
        if (!next) break;
        part = *next;
    }
    return LORVANE_CAB_ERROR_NONE;
}

mscabd_folder* CabChain::MergedFolder(uint16_t homeFolder) const {
    // Turns the home folder number into an index into the merged folder list of links_.front().
    // Folders of the cabinets before home are added, and each continued first folder from link 1
    // to home is subtracted, since it joins the previous cabinet's last folder. Example: earlier
    // cabinets with 3 and 2 folders, home folder 1, links 1 and 2 both continued: 1 + 5 - 2 = 4.
    int64_t ordinal = homeFolder;
    for (size_t i = 0; i < home_; ++i) ordinal += links_[i]->records.folderCount;
    for (size_t i = 1; i <= home_; ++i)
        if (links_[i]->records.FirstFolderContinued()) --ordinal;
    // A negative ordinal finds no folder, and Extract reports it as a corrupt cabinet.
    if (ordinal < 0) return nullptr;
    mscabd_cabinet* first = links_.front()->cabinet;
    mscabd_folder* folder = first ? first->folders : nullptr;
    for (int64_t i = 0; folder && i < ordinal; ++i) folder = folder->next;
    return folder;
}

int CabChain::Extract(const FileRecord& file, intptr_t output) {
    if (int error = OpenHome(); error != LORVANE_CAB_ERROR_NONE) return error;
    mscabd_folder* folder = MergedFolder(Home().FolderOf(file));
    if (!folder) return LORVANE_CAB_ERROR_CORRUPT_CABINET;
    // libmspack rebuilds its file list whenever cabinets join, and drops the
    // files that start in the part of a joined folder held by a later
    // cabinet; the file is therefore described afresh from its own record.
    std::string name = file.name;
    // The record is built on the stack, and the local copy of the name keeps filename valid for
    // the whole extract call.
    mscabd_file target{};
    target.filename = name.data();
    target.length = file.size;
    target.attribs = file.attribs;
    target.folder = folder;
    target.offset = file.offset;
    mscab_decompressor* d = context_.decompressor();
    // extract is given only the fixed name kOutputName, so the real output handle travels through
    // the context and is reset to -1 afterwards.
    context_.pendingOutput = output;
    int result = d->extract(d, &target, CabContext::kOutputName);
    context_.pendingOutput = -1;
    return MapLibraryError(result);
}

}  // namespace lorvane::archives::cablib
