// Reading a text file whole and rewriting it in place so that a failure at
// any point leaves the original as it was.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace lorvane::views::replace {

// A file that cannot be read or rewritten; what() names the file and the
// system's reason.
class TFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The bytes of a regular file. Throws TFileError ("Cannot open file ...").
std::string ReadTextFile(const std::string& path);

// Replaces the content of the file at `path` (UTF-8) by `content`: the new
// bytes go to a temporary file in the same folder, which is then renamed
// over the original, keeping its permissions. A path that is a symbolic
// link rewrites the file it points to and keeps the link. A file the user
// may not write is refused, as writing it directly would be. Throws
// TFileError ("Cannot create file ..." / "Cannot write file ...") with the
// original untouched.
void RewriteTextFile(const std::string& path, std::string_view content);

}  // namespace lorvane::views::replace
