#include "platform/files/replacerecord.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <string_view>

#include "platform/files/descriptorwrite.h"
#include "platform/files/keptfolder.h"
#include "platform/files/runfolder.h"
#include "platform/files/uniquefd.h"

namespace lorvane::platform {
namespace {

// A note is its kind and its fields, each ended by a NUL byte: a path may
// hold any other byte. A note cut short is no note; the note of a hidden
// file is written over the one before, and what is left of a longer one
// after its fields does not count.
constexpr char kCopyKind[] = "copy";
constexpr char kHiddenKind[] = "hidden";
constexpr char kHiddenPrefix[] = ".lorvane-";
// Far more than two paths take.
constexpr size_t kMaxRecordSize = 64 * 1024;


bool SyncFolder(const std::string& folder) {
    const UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return fd.get() >= 0 && ::fsync(fd.get()) == 0;
}

std::string Encoded(std::initializer_list<std::string> fields) {
    std::string bytes;
    for (const std::string& field : fields) {
        bytes += field;
        bytes += '\0';
    }
    return bytes;
}

// Writes a new note of a copy into `folder`, flushed; its path, or empty
// with errno set.
std::string WriteCopyNote(const std::string& folder, const std::string& file, const std::string& copyName) {
    const std::string bytes = Encoded({kCopyKind, file, copyName});
    std::string path = folder + kRecordPrefix + "XXXXXX";
    const int fd = ::mkostemp(path.data(), O_CLOEXEC);
    if (fd < 0) return {};
    bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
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

// The fields of the note `name`; empty when it is no whole note.
std::vector<std::string> ReadNote(int dirFd, const std::string& name) {
    const UniqueFd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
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
    if (bytes.back() != '\0') return {};
    // No field is empty: an empty one ends the note (the rest of the file
    // of a hidden file's note is zeros, or what is left of a longer note).
    std::vector<std::string> fields;
    for (size_t start = 0; start < bytes.size() && bytes[start] != '\0';) {
        const size_t end = bytes.find('\0', start);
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

bool ParseNumber(const std::string& text, unsigned long long& value) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoull(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// Removes the hidden file a dead run was writing beside a user's file, if
// it is still that file: one of this user's, by the recorded name, on the
// recorded device with the recorded inode.
void RemoveHiddenFile(const std::vector<std::string>& note) {
    unsigned long long device = 0;
    unsigned long long inode = 0;
    if (note.size() < 4 || note[0] != kHiddenKind || note[1].empty() || note[1][0] != '/' ||
        !BaseName(note[1]).starts_with(kHiddenPrefix) || !ParseNumber(note[2], device) ||
        !ParseNumber(note[3], inode)) {
        return;
    }
    struct stat st {};
    if (::lstat(note[1].c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_dev != device ||
        st.st_ino != inode) {
        return;
    }
    ::unlink(note[1].c_str());
}

std::string LeftWhileWriting(const std::string& file, const std::string& kept) {
    return "Lorvane ended while it was writing \"" + file +
           "\"; that file may be incomplete. Its content from before the replace is kept in \"" + kept + "\".";
}

}  // namespace

ReplaceRecord::ReplaceRecord(ReplaceRecord&& other) noexcept
    : folder_(std::move(other.folder_)), path_(std::move(other.path_)) {
    other.path_.clear();
}

ReplaceRecord::~ReplaceRecord() { Remove(); }

std::optional<ReplaceRecord> ReplaceRecord::ForCopy(const RunFolder& run, const std::string& file,
                                                    const std::string& copyName) {
    const std::string note = WriteCopyNote(run.path(), file, copyName);
    if (note.empty()) return std::nullopt;
    ReplaceRecord record(run.path(), note);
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

void NoteHiddenFile(const RunFolder& run, const std::string& path, int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    const std::string bytes = Encoded({kHiddenKind, path, std::to_string(st.st_dev), std::to_string(st.st_ino)});
    // Written over in place through a mapping: a file made and removed for
    // each hidden file would burden every flush of the disk's journal, and
    // system calls for each would show in a replace of many small files.
    run.WriteNote(kHiddenNote, bytes);
}

void ReplaceRecord::Remove() {
    if (path_.empty()) return;
    // The mark goes first: a note left without it is seen to again at the
    // next start, a mark without a note would keep the folder for ever.
    const UniqueFd dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) {
        bool others = false;
        for (const std::string& name : NotesIn(dir.get())) others = others || name != BaseName(path_);
        if (!others) ::unlinkat(dir.get(), kKeepMarker, 0);
    }
    ::unlink(path_.c_str());
    path_.clear();
}

void ReplaceRecord::Keep() { path_.clear(); }

DeadRunFindings RecoverDeadRun(int dirFd, const std::string& folder) {
    DeadRunFindings findings;
    std::vector<std::string> moved;  // notes whose originals are out, with their copies
    RemoveHiddenFile(ReadNote(dirFd, kHiddenNote));
    for (const std::string& name : NotesIn(dirFd)) {
        const std::vector<std::string> note = ReadNote(dirFd, name);
        if (note.empty() || note[0] != kCopyKind || note.size() != 3 || note[1].empty() || note[1][0] != '/' ||
            !IsOwnEntry(note[2])) {
            continue;
        }
        const UniqueFd copy(::openat(dirFd, note[2].c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat st {};
        if (copy.get() < 0 || ::fstat(copy.get(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const std::string kept = KeepInKeptFolder(copy.get(), BaseName(note[1]));
        if (kept.empty()) {
            findings.keepFolder = true;
            findings.messages.push_back(LeftWhileWriting(note[1], folder + note[2]) +
                                        " Move it to a safe place: restarting the computer may clear that folder.");
            continue;
        }
        findings.messages.push_back(LeftWhileWriting(note[1], kept));
        moved.push_back(name);
        moved.push_back(note[2]);
    }
    if (!moved.empty() && !findings.keepFolder) ::unlinkat(dirFd, kKeepMarker, 0);
    // Each note before its copy.
    for (const std::string& name : moved) ::unlinkat(dirFd, name.c_str(), 0);
    return findings;
}

}  // namespace lorvane::platform
