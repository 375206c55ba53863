// The private temporary folder of one program run (mode 0700, under the
// system's temporary folder). Every temporary file and extraction folder is
// made inside it, and it is removed with its content when the run ends.
//
// A run that is killed cannot remove its folder, so each run holds a lock on
// a file inside it for as long as it lives, and the next start removes the
// folders whose lock nobody holds (SweepRunFolders).
#pragma once

#include <string>
#include <string_view>
#include <vector>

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
    // mapped for the run, so that a note written over for every file of a
    // long run costs no system call, and what was written stays when the
    // program is killed. False when it cannot be written.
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
    // The note's mapping, undone with the object.
    class NoteMap {
    public:
        NoteMap() = default;
        ~NoteMap();
        NoteMap(const NoteMap&) = delete;
        NoteMap& operator=(const NoteMap&) = delete;
        std::string name;
        char* bytes = nullptr;
    };
    mutable NoteMap note_;
};

// Removes the run folders that ended runs left directly in `parent` (empty:
// the system's temporary folder): real folders of this user, mode 0700,
// named as RunFolder names them, whose lock nobody holds and that hold no
// kKeepMarker. A folder without a lock file (from a version that took none)
// goes only when it has not changed for an hour. The originals of files
// that a dead run was writing in place go to the kept folder first
// (RecoverDeadRun, replacerecord.h); returns what the user must be told of
// them, one message each.
std::vector<std::string> SweepRunFolders(const std::string& parent = {});

// The system's temporary folder ($TMPDIR or /tmp), ending in '/'.
std::string SystemTempFolder();

}  // namespace lorvane::platform
