#include "platform/files/replacerecord.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>

#include "platform/files/descriptorwrite.h"
#include "platform/files/keptfolder.h"
#include "platform/files/runfolder.h"
#include "platform/files/uniquefd.h"

namespace lorvane::platform {
namespace {

// A note is its kind and its fields, each ended by a NUL byte: a path may
// hold any other byte. A note cut short is no note. The note of a hidden
// file is written over the one before, so its file may hold the start of
// one over the rest of another: its last field is a hash of the others
// (NoteCheck), and what is left of a longer one after it does not count.
constexpr char kCopyKind[] = "copy";
// The copy is out in the kept folder and its message not yet told: the
// note names the file and where the copy is, and only makes a start tell.
constexpr char kKeptKind[] = "kept";
constexpr char kHiddenKind[] = "hidden";
// A note written to be renamed over another: no note under this name.
constexpr char kNewNotePrefix[] = "NEW-";
// The fields of a hidden file's note: the kind, the path, the device and
// inode numbers, the birth time's seconds and nanoseconds, the check.
constexpr size_t kHiddenFields = 7;
constexpr char kHiddenPrefix[] = ".lorvane-";
// Far more than two paths take.
constexpr size_t kMaxRecordSize = 64 * 1024;

bool SyncFolder(const std::string& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

std::string Encoded(const std::vector<std::string>& fields) {
    std::string bytes;
    for (const std::string& field : fields) {
        bytes += field;
        bytes += '\0';
    }
    return bytes;
}

// FNV-1a (64 bits) of the encoded fields before it, in hex: the start of
// one note over the rest of another matches it only by chance.
std::string NoteCheck(std::string_view bytes) {
    unsigned long long hash = 14695981039346656037ull;
    for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", hash);
    return hex;
}

// The status of a file with its birth time; false where the file system
// tells none.
bool StatWithBirth(int dirFd, const char* path, int flags, struct statx& st) {
    return ::statx(dirFd, path, flags, STATX_TYPE | STATX_UID | STATX_INO | STATX_BTIME, &st) == 0 &&
           (st.stx_mask & STATX_BTIME) != 0;
}

// Who a file is, as a note records it: its device and inode numbers,
// which a file system hands out again once the file is gone (ext4 at once),
// and its birth time, which sets a file made later under that number apart.
std::vector<std::string> Identity(const struct statx& st) {
    return {std::to_string(makedev(st.stx_dev_major, st.stx_dev_minor)), std::to_string(st.stx_ino),
            std::to_string(st.stx_btime.tv_sec), std::to_string(st.stx_btime.tv_nsec)};
}

// Writes a new note of `bytes` into `folder` under `prefix` and a unique
// suffix, flushed, with its identity in `st`; its path, or empty with errno
// set.
std::string WriteNoteFile(const std::string& folder, const char* prefix, const std::string& bytes, struct stat& st) {
    std::string path = folder + prefix + "XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return {};
    bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0 && ::fstat(fd, &st) == 0;
    int error = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        error = errno;
    }
    if (written) return path;
    ::unlink(path.c_str());
    errno = error;
    return {};
}

std::vector<std::string> NotesIn(int dirFd) {
    std::vector<std::string> names;
    const int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (copy < 0) return names;
    DIR* d = ::fdopendir(copy);
    if (d == nullptr) {
        ::close(copy);
        return names;
    }
    ::rewinddir(d);
    while (const dirent* e = ::readdir(d)) {
        if (std::string_view(e->d_name).starts_with(kRecordPrefix)) names.emplace_back(e->d_name);
    }
    ::closedir(d);
    return names;
}

// The fields of the note `name`, with its status in `st`; empty when it is
// no whole note.
std::vector<std::string> ReadNote(int dirFd, const std::string& name, struct stat& st) {
    const UniqueFd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= 0 ||
        static_cast<size_t>(st.st_size) > kMaxRecordSize) {
        return {};
    }
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t n = ::read(fd.get(), bytes.data() + got, bytes.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        got += static_cast<size_t>(n);
    }
    // Only a field ended by its NUL byte counts, and no field is empty: an
    // empty one ends the note. What follows a hidden file's note may be the
    // rest of a longer one, whole or cut short, or zeros.
    std::vector<std::string> fields;
    for (size_t start = 0; start < bytes.size() && bytes[start] != '\0';) {
        const size_t end = bytes.find('\0', start);
        if (end == std::string::npos) break;
        fields.push_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// A name directly inside the note's own folder.
bool IsOwnEntry(const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// Removes the hidden file a dead run was writing beside a user's file, if
// it is still that file: one of this user's, by the recorded name, with the
// recorded device, inode and birth time. A note without a birth time (of a
// version that recorded none) names a file that may be the user's by now,
// and the file stays.
void RemoveHiddenFile(const std::vector<std::string>& note) {
    if (note.size() < kHiddenFields || note[0] != kHiddenKind || note[1].empty() || note[1][0] != '/' ||
        !BaseName(note[1]).starts_with(kHiddenPrefix) ||
        note[kHiddenFields - 1] != NoteCheck(Encoded({note.begin(), note.begin() + kHiddenFields - 1}))) {
        return;
    }
    struct statx st {};
    if (!StatWithBirth(AT_FDCWD, note[1].c_str(), AT_SYMLINK_NOFOLLOW, st) || !S_ISREG(st.stx_mode) ||
        st.stx_uid != ::geteuid()) {
        return;
    }
    const std::vector<std::string> found = Identity(st);
    if (!std::equal(found.begin(), found.end(), note.begin() + 2)) return;
    ::unlink(note[1].c_str());
}

// Where the copy open as `fd` is kept: put there now, unless a start that
// ended before it removed the note did. Every copy the program makes has
// one name, and one more in the kept folder once it is there; any other
// file is no copy, whatever the note says (a second name of a user's file
// would be made 0600 and told for an original), and is left: nullopt.
// Empty when the copy cannot be put there.
std::optional<std::string> KeptCopy(int fd, const struct stat& st, const std::string& fileName) {
    if (st.st_nlink == 1) return KeepInKeptFolder(fd, fileName);
    std::string kept = KeptNameOf(fd);
    if (kept.empty()) return std::nullopt;
    return kept;
}

bool SameFile(const struct stat& st, dev_t dev, ino_t ino) { return st.st_dev == dev && st.st_ino == ino; }

// Whether `name` directly in the folder is the file `dev`/`ino`.
bool IsEntry(int dirFd, const std::string& name, dev_t dev, ino_t ino) {
    struct stat st {};
    return ::fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && SameFile(st, dev, ino);
}

// Removes the note `name`, and first the folder's keep mark when no other
// note is left: a note left without the mark is seen to again at the next
// start, a mark without a note would keep the folder for ever.
void RemoveNote(int dirFd, const std::string& name) {
    bool others = false;
    for (const std::string& note : NotesIn(dirFd)) others = others || note != name;
    if (!others) ::unlinkat(dirFd, kKeepMarker, 0);
    ::unlinkat(dirFd, name.c_str(), 0);
}

// Writes the note `name` in the folder open as `dirFd` at `folder` over with
// a note that the copy of `file` is at `kept`: a new note, flushed, renamed
// over it. False, with the old note as it was, when it cannot be written;
// `flushed` tells whether the rename is on the disk too.
bool WriteKeptNote(int dirFd, const std::string& folder, const std::string& name, const std::string& file,
                   const std::string& kept, struct stat& st, bool& flushed) {
    const std::string made = WriteNoteFile(folder, kNewNotePrefix, Encoded({kKeptKind, file, kept}), st);
    if (made.empty()) return false;
    if (::renameat(dirFd, BaseName(made).c_str(), dirFd, name.c_str()) != 0) {
        ::unlinkat(dirFd, BaseName(made).c_str(), 0);
        return false;
    }
    flushed = ::fsync(dirFd) == 0;
    return true;
}

std::string LeftWhileWriting(const std::string& file, const std::string& kept) {
    return "Lorvane ended while it was writing \"" + file +
           "\"; that file may be incomplete. Its content from before the replace is kept in \"" + kept + "\".";
}

}  // namespace

// Fills in what a notice removes once told.
struct NoticeMaker {
    // The notice of the copy `copyName` (open as `copyFd`) of `file`, in the
    // folder open as `dirFd` at `folder`, under the note `name` (`noteSt`),
    // now kept at `kept`: the note is written over to say so and the copy
    // goes. Where the note cannot be written over, it stays with its copy
    // until told.
    static KeptNotice Kept(int dirFd, const std::string& folder, const std::string& name, const struct stat& noteSt,
                           const std::string& file, const std::string& copyName, int copyFd, const std::string& kept,
                           std::string text) {
        KeptNotice notice(std::move(text));
        struct stat dirSt {};
        struct stat copySt {};
        if (::fstat(dirFd, &dirSt) != 0 || ::fstat(copyFd, &copySt) != 0) return notice;
        notice.folder_ = folder;
        notice.folderId_ = {dirSt.st_dev, dirSt.st_ino};
        notice.note_ = name;
        struct stat newSt {};
        bool flushed = false;
        if (WriteKeptNote(dirFd, folder, name, file, kept, newSt, flushed)) {
            notice.noteId_ = {newSt.st_dev, newSt.st_ino};
            // Only once the new note is sure to be found in place of the old:
            // a note of a copy that is gone is told by no start.
            if (flushed && IsEntry(dirFd, copyName, copySt.st_dev, copySt.st_ino)) {
                ::unlinkat(dirFd, copyName.c_str(), 0);
                return notice;
            }
        } else {
            notice.noteId_ = {noteSt.st_dev, noteSt.st_ino};
        }
        notice.copy_ = copyName;
        notice.copyId_ = {copySt.st_dev, copySt.st_ino};
        return notice;
    }

    // The notice of a note that already says where the copy is kept.
    static KeptNotice Told(int dirFd, const std::string& folder, const std::string& name, const struct stat& noteSt,
                           std::string text) {
        KeptNotice notice(std::move(text));
        struct stat dirSt {};
        if (::fstat(dirFd, &dirSt) != 0) return notice;
        notice.folder_ = folder;
        notice.folderId_ = {dirSt.st_dev, dirSt.st_ino};
        notice.note_ = name;
        notice.noteId_ = {noteSt.st_dev, noteSt.st_ino};
        return notice;
    }
};

void KeptNotice::Told() const {
    if (folder_.empty()) return;
    const std::string path = folder_.substr(0, folder_.size() - 1);
    const UniqueFd dir(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (dir.get() < 0 || ::fstat(dir.get(), &st) != 0 || !SameFile(st, folderId_.dev, folderId_.ino) ||
        !IsEntry(dir.get(), note_, noteId_.dev, noteId_.ino)) {
        return;
    }
    RemoveNote(dir.get(), note_);
    // After its note: a note whose copy is gone would be told by no start.
    if (!copy_.empty() && IsEntry(dir.get(), copy_, copyId_.dev, copyId_.ino)) ::unlinkat(dir.get(), copy_.c_str(), 0);
}

ReplaceRecord::ReplaceRecord(ReplaceRecord&& other) noexcept
    : folder_(std::move(other.folder_)),
      path_(std::move(other.path_)),
      file_(std::move(other.file_)),
      copyName_(std::move(other.copyName_)) {
    other.path_.clear();
}

ReplaceRecord::~ReplaceRecord() { Remove(); }

std::optional<ReplaceRecord> ReplaceRecord::ForCopy(const RunFolder& run, const std::string& file,
                                                    const std::string& copyName) {
    struct stat st {};
    const std::string note = WriteNoteFile(run.path(), kRecordPrefix, Encoded({kCopyKind, file, copyName}), st);
    if (note.empty()) return std::nullopt;
    ReplaceRecord record(run.path(), note, file, copyName);
    // The note first: a folder marked and without a note would stay for
    // ever, while a note alone still gets its copy out at the next start.
    if (!run.Keep() || !SyncFolder(run.path())) {
        const int error = errno;
        record.Remove();
        errno = error;
        return std::nullopt;
    }
    return record;
}

void NoteHiddenFile(const RunFolder& run, const std::string& path, const struct statx& st) {
    // Without a birth time the next start could not tell the file from one
    // made later under its name and number: it is left, as it is without a
    // note.
    if ((st.stx_mask & kHiddenFileStatus) != kHiddenFileStatus) return;
    std::vector<std::string> fields = Identity(st);
    fields.insert(fields.begin(), {kHiddenKind, path});
    std::string bytes = Encoded(fields);
    bytes += Encoded({NoteCheck(bytes)});
    // Written over in place in a file kept open: a file made and removed
    // for each hidden file would burden every flush of the disk's journal,
    // and more system calls for each would show in a replace of many small
    // files.
    run.WriteNote(kHiddenNote, bytes);
}

void ReplaceRecord::Remove() {
    if (path_.empty()) return;
    const UniqueFd dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        RemoveNote(dir.get(), BaseName(path_));
    } else {
        ::unlink(path_.c_str());
    }
    path_.clear();
}

void ReplaceRecord::Keep() { path_.clear(); }

KeptNotice ReplaceRecord::Kept(const std::string& kept, std::string text) {
    const std::string name = BaseName(path_);
    path_.clear();
    const UniqueFd dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    const UniqueFd copy(dir.get() < 0 ? -1 : ::openat(dir.get(), copyName_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat noteSt {};
    if (copy.get() < 0 || ::fstatat(dir.get(), name.c_str(), &noteSt, AT_SYMLINK_NOFOLLOW) != 0) {
        return KeptNotice(std::move(text));
    }
    return NoticeMaker::Kept(dir.get(), folder_, name, noteSt, file_, copyName_, copy.get(), kept, std::move(text));
}

bool HoldsNotes(int dirFd) { return !NotesIn(dirFd).empty(); }

DeadRunFindings RecoverDeadRun(int dirFd, const std::string& folder) {
    DeadRunFindings findings;
    struct stat hiddenSt {};
    RemoveHiddenFile(ReadNote(dirFd, kHiddenNote, hiddenSt));
    for (const std::string& name : NotesIn(dirFd)) {
        struct stat noteSt {};
        const std::vector<std::string> note = ReadNote(dirFd, name, noteSt);
        if (note.size() == 3 && note[0] == kKeptKind && note[1].starts_with('/') && note[2].starts_with('/')) {
            findings.notices.push_back(
                NoticeMaker::Told(dirFd, folder, name, noteSt, LeftWhileWriting(note[1], note[2])));
            continue;
        }
        if (note.empty() || note[0] != kCopyKind || note.size() != 3 || note[1].empty() || note[1][0] != '/' ||
            !IsOwnEntry(note[2])) {
            continue;
        }
        const UniqueFd copy(::openat(dirFd, note[2].c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (copy.get() < 0 || ::fstat(copy.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const std::optional<std::string> keptCopy = KeptCopy(copy.get(), st, BaseName(note[1]));
        if (!keptCopy) continue;
        const std::string& kept = *keptCopy;
        if (kept.empty()) {
            findings.keepFolder = true;
            findings.notices.emplace_back(LeftWhileWriting(note[1], folder + note[2]) +
                                          " Move it to a safe place: restarting the computer may clear that folder.");
            continue;
        }
        findings.notices.push_back(NoticeMaker::Kept(dirFd, folder, name, noteSt, note[1], note[2], copy.get(), kept,
                                                     LeftWhileWriting(note[1], kept)));
    }
    return findings;
}

}  // namespace lorvane::platform
