// A note that a Replace leaves in its run folder for as long as an end of
// the program would leave something of the user's behind: the original of
// a file being written in place (its only whole copy then), or a hidden
// file beside the user's file that is still to be renamed over it. The next
// start reads the notes of a run that died (RecoverDeadRun) and sees to
// what they name before the run's folder is removed.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace lorvane::platform {

class RunFolder;

// Names of the notes of copies, directly in a run folder.
inline constexpr char kRecordPrefix[] = "RECORD-";
// The note of the last hidden file a run wrote beside a user's file.
inline constexpr char kHiddenNote[] = "HIDDEN";

// What the user must be told of an original that the program put out of a
// run folder into the kept folder, with the note that says so: the note
// stays, and with it the folder's keep mark, so that every start tells it
// again, until Told() says the message has reached the user. The note names
// the file and where the copy now is; it only makes a start tell, never
// move or remove anything.
class KeptNotice {
public:
    // A message that no note stands behind, or whose note stays whatever
    // is told (a copy still in the run folder, told at every start).
    explicit KeptNotice(std::string text) : text_(std::move(text)) {}

    const std::string& Text() const { return text_; }

    // The message has reached the user: written out whole, or its box
    // closed by the user (not by the program's end). Removes the note,
    // first the folder's keep mark when it is the folder's last note, and
    // the copy where the note still names it; each only while it is still
    // the file that was noted.
    void Told() const;

private:
    friend class ReplaceRecord;
    friend struct NoticeMaker;
    // A file by its device and inode.
    struct FileId {
        dev_t dev = 0;
        ino_t ino = 0;
    };

    std::string text_;
    std::string folder_;  // ends in '/'; empty: nothing goes when told
    FileId folderId_;
    std::string note_;  // names in the folder
    FileId noteId_;
    std::string copy_;  // empty: the note no longer names a copy
    FileId copyId_;
};

// The note of the copy of a file being written in place.
class ReplaceRecord {
public:
    ReplaceRecord(ReplaceRecord&& other) noexcept;
    ReplaceRecord& operator=(ReplaceRecord&&) = delete;
    ReplaceRecord(const ReplaceRecord&) = delete;
    ReplaceRecord& operator=(const ReplaceRecord&) = delete;
    // Remove() unless Keep() was called.
    ~ReplaceRecord();

    // Before `file` (a full path) is written in place, with its copy (whole
    // and flushed) in `run` under `copyName`: notes both and marks the
    // folder to be kept (kKeepMarker), all flushed to the disk. nullopt,
    // with errno set and nothing left, when they cannot be written.
    static std::optional<ReplaceRecord> ForCopy(const RunFolder& run, const std::string& file,
                                                const std::string& copyName);

    // Removes the note, and first the folder's keep mark when no other note
    // of a copy is left in the folder.
    void Remove();
    // Leaves the note and the mark for the next start.
    void Keep();
    // The copy, whole and flushed, also stands at `kept` outside the
    // folder now, and the user is to be told `text`: the note is written
    // over (a new note renamed over it, flushed) to name where the copy is,
    // and the copy in the folder goes. Where the note cannot be written
    // over, it stays as it is, with its copy. Either stays until the
    // returned notice is told; the record is done with.
    KeptNotice Kept(const std::string& kept, std::string text);

private:
    ReplaceRecord(std::string folder, std::string path, std::string file, std::string copyName)
        : folder_(std::move(folder)), path_(std::move(path)), file_(std::move(file)), copyName_(std::move(copyName)) {}

    std::string folder_;
    std::string path_;
    std::string file_;
    std::string copyName_;
};

// What NoteHiddenFile needs of statx (with the type, owner and group that
// its caller may use too).
inline constexpr unsigned kHiddenFileStatus = STATX_TYPE | STATX_UID | STATX_GID | STATX_INO | STATX_BTIME;

// For the hidden file at `path` that is to be renamed over a user's file,
// whose status `st` statx gave with kHiddenFileStatus asked for: notes it
// with its device, inode and birth time in kHiddenNote, in place of the run's note of the one before. Once renamed
// it is no longer there by that name, so the note needs no removal, and it
// is not flushed: it has to outlive the program, not the computer. Nothing
// is noted when the note cannot be written, or the disk tells no birth
// time; the hidden file is then as it was without.
void NoteHiddenFile(const RunFolder& run, const std::string& path, const struct statx& st);

// What the notes of a dead run's folder came to.
struct DeadRunFindings {
    // One per original that the run left in its folder, for the user.
    std::vector<KeptNotice> notices;
    // An original could not be moved out: the folder must stay as it is.
    bool keepFolder = false;
};

// Sees to the notes in the folder of a run that died, open as `dirFd` at
// `folder` (ending in '/'), while its lock is held and before anything in
// it is removed: each original is put into the kept folder (keptfolder.h)
// and its note written over to say where (ReplaceRecord::Kept), each
// recorded hidden file is removed if it is still the one recorded. The
// notes, and with the last the folder's keep mark, go only as their notices
// are told. A note that names anything outside its own folder is ignored,
// and so is one of a copy with another name than its own and one in the
// kept folder.
DeadRunFindings RecoverDeadRun(int dirFd, const std::string& folder);

// Whether the folder open as `dirFd` holds a note of a copy (kRecordPrefix).
bool HoldsNotes(int dirFd);

}  // namespace lorvane::platform
