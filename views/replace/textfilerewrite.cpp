#include "views/replace/textfilerewrite.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "app/search/filereader.h"
#include "platform/files/descriptorwrite.h"
#include "platform/files/keptfolder.h"
#include "platform/files/replacerecord.h"
#include "platform/files/runfolder.h"
#include "views/replace/extendedattributes.h"

namespace lorvane::views::replace {
namespace {

using platform::CopyContent;
using platform::WriteAll;

// The new content is written in blocks of this size.
constexpr size_t kWriteBlock = 1 << 20;

void (*g_blockHook)() = nullptr;

std::string Reason(int error) { return std::strerror(error); }

[[noreturn]] void Fail(const char* what, const std::string& path, int error) {
    throw TFileError(std::string(what) + " \"" + path + "\". " + Reason(error));
}

// Closes the descriptor it holds.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now; the error of close() (a delayed write error) counts.
    int Close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

// Removes the temporary file unless it was renamed into place.
class TempFile {
public:
    explicit TempFile(std::string path) : path_(std::move(path)) {}
    ~TempFile() {
        if (!path_.empty()) ::unlink(path_.c_str());
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }
    void Keep() { path_.clear(); }

private:
    std::string path_;
};

// Writes all of `content` at the descriptor's offset; false with errno set.
bool WriteContent(int fd, std::string_view content) {
    for (size_t at = 0; at < content.size(); at += kWriteBlock) {
        if (!WriteAll(fd, content.substr(at, kWriteBlock))) return false;
        if (g_blockHook != nullptr) g_blockHook();
    }
    return true;
}

// The file a path names, through any symbolic links.
std::string RealPath(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
    if (!real) Fail("Cannot create file", path, errno);
    return real.get();
}


// The new content goes to a file beside the original, renamed over it once
// whole. False, with nothing changed, where the result would not be the
// same file in all but its content: the folder takes no new file, or the
// owner or an extended attribute cannot be given to the new one.
bool ReplaceByRename(const std::string& path, const std::string& target, const struct stat& st,
                     std::string_view content, const platform::RunFolder& copies) {
    const size_t slash = target.rfind('/');
    std::string pattern = target.substr(0, slash + 1) + ".lorvane-XXXXXX";
    const int raw = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (raw < 0) return false;
    TempFile temp(pattern);
    Fd fd(raw);
    // One look at the new file serves its note and its owner.
    struct statx made {};
    const bool known = ::statx(fd.get(), "", AT_EMPTY_PATH, platform::kHiddenFileStatus, &made) == 0;
    // An end of the program before the rename leaves the next start a note
    // of the hidden file.
    if (known) platform::NoteHiddenFile(copies, pattern, made);

    if (!WriteContent(fd.get(), content) || ::fsync(fd.get()) != 0) Fail("Cannot write file", path, errno);
    // A new file that has the original's owner and group already is not
    // given them again: a call for each file would show in a replace of
    // many small files.
    const bool owned = known && (made.stx_mask & (STATX_UID | STATX_GID)) == (STATX_UID | STATX_GID) &&
                       made.stx_uid == st.st_uid && made.stx_gid == st.st_gid;
    if (!owned && ::fchown(fd.get(), st.st_uid, st.st_gid) != 0) return false;
    if (::fchmod(fd.get(), st.st_mode & 07777) != 0) Fail("Cannot create file", path, errno);
    if (!CopyExtendedAttributes(target, fd.get())) return false;
    if (fd.Close() != 0) Fail("Cannot write file", path, errno);
    if (::rename(temp.path().c_str(), target.c_str()) != 0) Fail("Cannot create file", path, errno);
    temp.Keep();
    return true;
}

// Writes over the original itself, so that its other names, its owner and
// everything else about it stay. A copy of the original, on the disk
// before the first byte is written, is written back if any step fails.
void WriteInPlace(const std::string& path, const std::string& target, const struct stat& st, std::string_view content,
                  const platform::RunFolder& copies) {
    Fd fd(::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (fd.get() < 0) Fail("Cannot create file", path, errno);
    struct stat opened {};
    if (::fstat(fd.get(), &opened) != 0) Fail("Cannot create file", path, errno);
    if (!S_ISREG(opened.st_mode) || opened.st_dev != st.st_dev || opened.st_ino != st.st_ino) {
        Fail("Cannot create file", path, EINVAL);
    }

    std::string copyPattern = copies.path() + "RPL-XXXXXX";
    const int rawCopy = ::mkostemp(copyPattern.data(), O_CLOEXEC);
    if (rawCopy < 0) Fail("Cannot create file", path, errno);
    TempFile copy(copyPattern);
    Fd copyFd(rawCopy);
    if (CopyContent(fd.get(), copyFd.get()) < 0) Fail("Cannot create file", path, errno);
    // Nothing is written over the file until the copy is sure to outlive an
    // end of the program: its run folder is kept, and the next start finds
    // the note of what the copy is (declared after the copy, it goes first).
    std::optional<platform::ReplaceRecord> record =
        platform::ReplaceRecord::ForCopy(copies, target, copyPattern.substr(copies.path().size()));
    if (!record) Fail("Cannot create file", path, errno);

    const bool written = ::lseek(fd.get(), 0, SEEK_SET) == 0 && WriteContent(fd.get(), content) &&
                         ::ftruncate(fd.get(), static_cast<off_t>(content.size())) == 0 && ::fsync(fd.get()) == 0;
    if (written) return;
    const int error = errno;
    if (CopyContent(copyFd.get(), fd.get()) < 0) {
        // The original is only in the copy now, and the run folder goes when
        // the program ends: the copy moves to a folder that stays.
        const std::string message =
            "Cannot write file \"" + path + "\". " + Reason(error) + ". The original is kept in \"";
        const std::string kept = platform::KeepInKeptFolder(copyFd.get(), path.substr(path.rfind('/') + 1));
        if (!kept.empty()) {
            // Until the user has read where, the note says it to every start:
            // the program may end before the message is shown.
            copy.Keep();
            const std::string text = message + kept + "\".";
            throw TFileError(text, record->Kept(kept, text));
        }
        // It could not be moved (the disk that is full may hold the home
        // folder too): the run folder stays for it with its note, on a disk
        // that a restart may clear; each start tries the move again.
        record->Keep();
        copy.Keep();
        throw TFileError(message + copyPattern +
                         "\". Move it to a safe place: restarting the computer may clear that folder.");
    }
    Fail("Cannot write file", path, error);
}

}  // namespace

void SetWriteBlockHook(void (*hook)()) { g_blockHook = hook; }

std::string ReadTextFile(const std::string& path) {
    // The search's reader: non-blocking, so that a pipe put in the file's
    // place cannot hang the window, and regular files only.
    const app::search::ReadOnlyFile file(path);
    if (!file.IsOpen()) Fail("Cannot open file", path, errno);
    std::string bytes;
    if (file.ReadAll(bytes)) return bytes;
    const int error = errno;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        Fail("Cannot open file", path, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
    }
    Fail("Cannot read file", path, error != 0 ? error : EIO);
}

void RewriteTextFile(const std::string& path, std::string_view content, const platform::RunFolder& copies) {
    const std::string target = RealPath(path);
    struct stat st {};
    if (::stat(target.c_str(), &st) != 0) Fail("Cannot create file", path, errno);
    if (!S_ISREG(st.st_mode)) Fail("Cannot create file", path, EINVAL);
    // Renaming would replace a read-only file too; writing it would not.
    if (::access(target.c_str(), W_OK) != 0) Fail("Cannot create file", path, errno);
    // A rename would part a file from its other names.
    if (st.st_nlink == 1 && ReplaceByRename(path, target, st, content, copies)) return;
    WriteInPlace(path, target, st, content, copies);
}

}  // namespace lorvane::views::replace
