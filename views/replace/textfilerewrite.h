// Reading a text file whole and rewriting it in place so that a failure at
// any point leaves the original as it was.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/files/replacerecord.h"

namespace lorvane::platform {
class RunFolder;
}

namespace lorvane::views::replace {

// A file that cannot be read or rewritten; what() names the file and the
// system's reason.
class TFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // A message that names where an original is kept: its note keeps the
    // run folder and has every start tell it until `notice` is told.
    TFileError(const std::string& what, platform::KeptNotice notice)
        : std::runtime_error(what), notice_(std::make_shared<const platform::KeptNotice>(std::move(notice))) {}

    // Null unless the message names where an original is kept.
    const platform::KeptNotice* Notice() const { return notice_.get(); }

private:
    std::shared_ptr<const platform::KeptNotice> notice_;
};

// The bytes of a regular file. Throws TFileError ("Cannot open file ...").
std::string ReadTextFile(const std::string& path);

// Replaces the content of the file at `path` (UTF-8) by `content`. The new
// bytes go to a temporary file in the same folder, which takes the
// original's owner, permissions and extended attributes and is then renamed
// over it. Where that would not give the same file in all but its content
// (a file with several hard links, an owner or an attribute that cannot be
// given, a folder that takes no new file), the original is written over in
// place instead, after a copy of it has been put into `copies` together
// with a note of it that keeps the folder (replacerecord.h), so that the
// next start takes the copy out of the folder of a program that ended
// meanwhile; where they cannot be written nothing is written. That copy is
// written back if the writing fails, and removed afterwards. A path that
// is a symbolic link rewrites the file it points to and keeps the link. A
// file the user may not write is refused, as writing it directly would be.
// Throws TFileError ("Cannot create file ..." / "Cannot write file ...")
// with the original as it was; where even the copy could not be written
// back, the message names where the copy is kept: in KeptFolder()
// (keptfolder.h), with a note in `copies` that has the next starts tell it
// until the error's notice is told, or, when it cannot be put there, in
// `copies`, which then keeps it with its note to outlive the run.
void RewriteTextFile(const std::string& path, std::string_view content, const platform::RunFolder& copies);

// For tests that end the program part-way: called after each block of the
// new content written, beside the file or over it. Null by default.
void SetWriteBlockHook(void (*hook)());

}  // namespace lorvane::views::replace
