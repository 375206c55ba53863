// Walks a folder tree and reports folders and the files that match one mask.
// A folder's own files come first, then its sub-folders depth-first, both
// sorted caseless in the locale's order (platform::CompareNames).
//
// Only regular files are reported (a link to a regular file counts); linked
// folders are not entered; unreadable folders give no entries.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/messagepump.h"

namespace lorvane::app {

class TTreeScanner {
public:
    using Event = std::function<void(TTreeScanner& sender)>;

    Event OnDirectoryFound;
    Event OnDirectoryDone;
    Event OnFileFound;

    // Where the walk starts; Execute normalises it in place (ends in '/';
    // empty means the current folder).
    std::string InitialDirectory;
    // One mask: "*" any run, "?" one character, caseless; "*.*" matches every name.
    std::string FileMask = "*.*";
    // True at the start of a walk; a handler may clear it to end the walk.
    bool KeepScanning = false;
    // Called at every folder.
    lorvane::platform::MessagePump Pump;

    // The folder (ending in '/') or file being reported.
    const std::string& FileFound() const { return fileFound_; }
    bool SearchInProgress() const { return searchInProgress_; }

    void Execute();
    void ScanFolder(const std::string& folder);

private:
    // followLink: whether `folder` itself may be a symbolic link (only the
    // start folder may).
    void Visit(const std::string& folder, bool followLink);

    std::string fileFound_;
    bool searchInProgress_ = false;
};

// True when `name` matches the file mask (see FileMask).
bool MatchesFileMask(std::string_view name, std::string_view mask);

}  // namespace lorvane::app
