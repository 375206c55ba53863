// The private temporary folder of one program run (mode 0700, under the
// system's temporary folder). Every temporary file and extraction folder is
// made inside it, and it is removed with its content when the run ends.
//
// A run that is killed cannot remove its folder, so each run holds a lock on
// a file inside it for as long as it lives, and the next start removes the
// folders whose lock nobody holds (RunFolderSweep, SweepRunFolders).
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/files/uniquefd.h"

namespace lorvane::platform {

// A file of this name directly in a run folder keeps the folder when its
// run ends, and from the removal of earlier runs' folders: it holds the only
// copy of a user's file. Once the copies that notes of the folder name
// (replacerecord.h) are out in the kept folder, the mark goes too.
inline constexpr char kKeepMarker[] = "KEEP";
// The file whose lock a live run holds, directly in its run folder.
inline constexpr char kLockFile[] = "LOCK";

class RunFolder {
public:
    // The most a note (WriteNote) holds: a path and a little more.
    static constexpr size_t kNoteSize = 8192;

    // Creates a fresh folder under `parent` (empty: $TMPDIR or /tmp).
    // Throws std::runtime_error when it cannot be created.
    explicit RunFolder(const std::string& parent = {});
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    // The folder's path, ending in '/'.
    const std::string& path() const { return path_; }

    // A new, empty file inside the folder named prefix + random + suffix,
    // created exclusively; returns its path, or empty on failure.
    std::string MakeTempFile(const std::string& prefix, const std::string& suffix = ".tmp") const;

    // A new, empty sub-folder whose path ends in `/name/` (a fresh numbered
    // parent keeps two folders of the same name apart); empty on failure.
    std::string MakeUniqueFolder(const std::string& name) const;

    // Writes the keep mark (kKeepMarker) into the folder; false when it
    // cannot be written.
    bool Keep() const;

    // Writes `bytes` (at most kNoteSize) over the start of the file `name`
    // directly in the folder, made 0600 at its first use. The file stays
    // open for the run, so that a note written over for every file of a
    // long run costs one system call, and what was written stays when the
    // program is killed. False when it cannot be written (a full disk); the
    // file may then hold the start of `bytes` over the rest of the note
    // before, as it does when the program is killed in the middle of the
    // write: its reader takes only a note that is whole.
    bool WriteNote(const std::string& name, std::string_view bytes) const;

    // Removes the folder with its content now, for an end of the program
    // that runs no destructor (a signal raised again); a folder that holds
    // kKeepMarker stays.
    void Remove() const;

private:
    // The lock's descriptor, closed (and the lock so released) after the
    // destructor has removed the folder.
    class LockFd {
    public:
        LockFd() = default;
        ~LockFd();
        LockFd(const LockFd&) = delete;
        LockFd& operator=(const LockFd&) = delete;
        int fd = -1;
    };

    std::string path_;
    LockFd lock_;
    // The note's file, written with a call that returns an error: a store
    // into a shared mapping of it would end the program (SIGBUS) where the
    // disk has no room to write its page back, as a full copy-on-write disk
    // has at every write.
    mutable std::string noteName_;
    mutable UniqueFd note_;
};

// The run folders that ended runs left directly in `parent` (empty: the
// system's temporary folder): real folders of this user, mode 0700, named as
// RunFolder names them, whose lock file is a regular file of this user that
// nobody holds locked, and that hold no kKeepMarker. Any other folder is left
// alone; a folder without a lock file (of a version that took none) stays.
//
// Each is looked into when the sweep is made, its lock held meanwhile: what
// the run left of a user's file is seen to (RecoverDeadRun) before anything
// in it is removed. Its removal follows a step at a time, so that a folder of
// many files does not hold the window's start; each folder is opened and
// locked again, with the same checks, when its turn comes, so that the sweep
// holds a few descriptors however many folders there are. What a sweep
// destroyed before the end leaves is removed by the next start.
class RunFolderSweep {
public:
    // The most folders whose messages one sweep tells, holding their locks
    // meanwhile so that no other start tells them too; the rest are told by
    // the starts after it.
    static constexpr size_t kMaxTellingFolders = 16;

    explicit RunFolderSweep(const std::string& parent = {});
    ~RunFolderSweep();
    RunFolderSweep(const RunFolderSweep&) = delete;
    RunFolderSweep& operator=(const RunFolderSweep&) = delete;

    // Removes what is left to remove until `budget` has passed (at least one
    // entry); true once all of it is gone. The default step is short enough
    // for a window to handle its events between steps.
    bool Step(std::chrono::steady_clock::duration budget = std::chrono::milliseconds(20));
    bool Done() const;

    // While `held` returns true, Step removes nothing: a test holds the
    // removal back to see what goes on meanwhile.
    void HoldBack(std::function<bool()> held);

    // What the user must be told of the originals of files that the ended
    // runs were writing in place, one message each (RecoverDeadRun,
    // replacerecord.h): known once the sweep is made, before anything goes.
    const std::vector<std::string>& Messages() const { return messages_; }
    // Message `i` has reached the user: written out whole, or its box closed
    // by the user (not by the program's end). Its note goes; with a folder's
    // last note its keep mark, and the folder joins the removal. A message
    // never told is told again by the next start.
    void Told(size_t i);

private:
    struct Claimed;
    struct Telling;
    std::string base_;
    // Names of the folders to remove, in turn from next_.
    std::vector<std::string> waiting_;
    size_t next_ = 0;
    std::unique_ptr<Claimed> claimed_;
    std::vector<std::unique_ptr<Telling>> telling_;
    // For each message, its folder in telling_ and its notice there.
    std::vector<std::pair<size_t, size_t>> told_;
    std::function<bool()> held_;
    std::vector<std::string> messages_;
};

// A whole sweep at once: each message is handed to `tell`, which returns
// true once it has reached the user.
void SweepRunFolders(const std::string& parent, const std::function<bool(const std::string&)>& tell);

// The system's temporary folder ($TMPDIR or /tmp), ending in '/'.
std::string SystemTempFolder();

}  // namespace lorvane::platform
