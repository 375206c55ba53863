// Path and text helpers shared by the archive components. Paths are POSIX
// paths ('/' separates folders) held as UTF-8 bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lorvane::archives {

// Path with '/' appended, unless it is empty or already ends with one.
std::string AppendDirTail(std::string_view path);
// Every '/' replaced by '\' (the separator of stored member names).
std::string SlashToBackslash(std::string_view name);
// The folder part including its closing '/', or empty.
std::string ExtractFilePath(std::string_view path);
// The part after the last '/'.
std::string ExtractFileName(std::string_view path);
// The current folder, ending in '/'.
std::string CurrentFolder();

// True when the file system knows `path` and it is a folder (links followed).
bool IsDirectory(const std::string& path);
// True when `path` is a regular file (links followed).
bool FileExists(const std::string& path);
// True when a search for `path` finds anything: a file, a folder, or a match
// of a pattern with '*' and '?'.
bool PathExists(const std::string& path);
// `path` when it is a regular file, else the first regular file of its
// folder whose name differs only in ASCII letter case (names written inside
// archives come from a system that ignores case), else `path` unchanged.
std::string MatchFileCaseless(const std::string& path);
// The regular file `name` in `folder` (ending in '/'; empty for the current
// folder): folder + name when it exists, else folder + the first entry whose
// name differs only in ASCII letter case and is a regular file; empty when
// there is none or `name` is empty, "." or "..". `name` is one component;
// a separator in it is taken as it stands.
std::string FindFileCaseless(const std::string& folder, std::string_view name);
// Creates every missing folder of `path`; true when it is a folder afterwards.
bool ForceDirectories(const std::string& path);
// The system's temporary folder, ending in '/'.
std::string GetTempDir();

// The part of `s` before the first `separator`; `s` loses that part and the
// separator. Without one the whole of `s` is returned and `s` becomes empty.
std::string CutToken(std::string& s, char separator);
// Characters before the first '.', or the whole length; kept in 8 bits.
uint8_t NameLength(std::string_view name);
// Longer than 2 characters and starting with two backslashes.
bool IsUncPath(std::string_view path);

}  // namespace lorvane::archives
