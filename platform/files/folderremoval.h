// Removing a folder with its content a step at a time, so that a folder of
// many files can go between the window's events instead of holding it.
#pragma once

#include <dirent.h>

#include <chrono>
#include <string>
#include <vector>

namespace lorvane::platform {

class FolderRemoval {
public:
    // Removes the folder `path`, opened as `dirFd` (taken over: closed by the
    // removal). Symbolic links inside are removed, never followed. The entry
    // `last` directly in the folder goes after everything else, just before
    // the folder itself: a removal cut short leaves it in place.
    FolderRemoval(std::string path, int dirFd, std::string last);
    ~FolderRemoval();
    FolderRemoval(const FolderRemoval&) = delete;
    FolderRemoval& operator=(const FolderRemoval&) = delete;

    // Removes entries until `budget` has passed, at least one; true once
    // the removal is over. When something cannot be removed the rest is
    // still removed, but `last` and the folder stay.
    bool Step(std::chrono::steady_clock::duration budget);
    // The rest of it, now.
    void Finish();
    bool Done() const { return open_.empty(); }

private:
    // A folder being emptied: its open stream and its name in the folder above.
    struct Level {
        DIR* dir;
        std::string name;
    };
    void RemoveEntry(int dirFd, const char* name, unsigned char type);
    void EndLevel();

    std::string path_;
    std::string last_;
    std::vector<Level> open_;
    bool failed_ = false;
};

}  // namespace lorvane::platform
