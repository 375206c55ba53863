/*
 * Path helpers built on POSIX calls: splitting strings at '/', stat-based existence tests, and a
 * caseless lookup that tries the exact name first and then scans the folder with readdir, folding
 * only ASCII letters. ForceDirectories runs mkdir on each prefix of an absolute form of the path
 * and judges success only by a final stat. Small token and name-length helpers complete the set.
 */
#include "archives/core/paths.h"

#include <dirent.h>
#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/files/runfolder.h"

namespace lorvane::archives {

std::string AppendDirTail(std::string_view path) {
    std::string r(path);
    // An empty path stays empty, so it never turns into the root "/".
    if (!r.empty() && r.back() != '/') r += '/';
    return r;
}

std::string SlashToBackslash(std::string_view name) {
    std::string r(name);
    for (char& c : r)
        if (c == '/') c = '\\';
    return r;
}

std::string ExtractFilePath(std::string_view path) {
    const size_t slash = path.rfind('/');
    // "a/b/c.txt" gives "a/b/"; a name without '/' gives empty, which FindFileCaseless reads as
    // the current folder.
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

std::string ExtractFileName(std::string_view path) {
    const size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string CurrentFolder() {
    std::vector<char> buf(4096);
    for (;;) {
        // getcwd fails with ERANGE while the buffer is too small, so the buffer doubles from 4096
        // and is last tried at 2 MiB; any other failure falls back to "/".
        if (::getcwd(buf.data(), buf.size())) return AppendDirTail(buf.data());
        if (errno != ERANGE || buf.size() > (1u << 20)) return "/";
        buf.resize(buf.size() * 2);
    }
}

bool IsDirectory(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

bool SameIgnoringAsciiCase(const char* a, std::string_view b) {
    size_t i = 0;
    // The loop stops at the end of either string, and the two are equal only when both end
    // together: "README.TXT" matches "readme.txt", "readme" does not. Bytes that are not ASCII
    // letters compare exactly.
    for (; a[i] && i < b.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return a[i] == '\0' && i == b.size();
}

// Closes a directory stream when it goes.
class DirectoryReader {
public:
    // An empty folder opens ".", the current folder, matching how an empty folder prefix reads in
    // FindFileCaseless.
    explicit DirectoryReader(const std::string& path) : dir_(::opendir(path.empty() ? "." : path.c_str())) {}
    ~DirectoryReader() {
        if (dir_) ::closedir(dir_);
    }
    DirectoryReader(const DirectoryReader&) = delete;
    DirectoryReader& operator=(const DirectoryReader&) = delete;
    // A folder that failed to open simply yields no entries.
    const dirent* Next() { return dir_ ? ::readdir(dir_) : nullptr; }

private:
    DIR* dir_;
};

}  // namespace

std::string FindFileCaseless(const std::string& folder, std::string_view name) {
    if (name.empty() || name == "." || name == "..") return std::string();
    std::string exact = folder;
    exact += name;
    if (FileExists(exact)) return exact;
    DirectoryReader dir(folder);
    while (const dirent* entry = dir.Next()) {
        // The entry must also be a regular file, so a folder with a matching name is passed over
        // and the scan goes on. readdir order decides which of several caseless matches wins.
        if (SameIgnoringAsciiCase(entry->d_name, name) && FileExists(folder + entry->d_name))
            return folder + entry->d_name;
    }
    return std::string();
}

std::string MatchFileCaseless(const std::string& path) {
    if (path.empty() || FileExists(path)) return path;
    // Only the last component is matched caselessly; the folder part must exist as written.
    std::string found = FindFileCaseless(ExtractFilePath(path), ExtractFileName(path));
    return found.empty() ? path : found;
}

bool PathExists(const std::string& path) {
    if (path.empty()) return false;
    // Without wildcards lstat is used, so a symbolic link counts even when its target is gone.
    // With them, glob runs with GLOB_NOESCAPE so a backslash is an ordinary character.
    if (path.find_first_of("*?") == std::string::npos) {
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0;
    }
    glob_t g{};
    const int r = ::glob(path.c_str(), GLOB_NOSORT | GLOB_NOESCAPE, nullptr, &g);
    const bool found = r == 0 && g.gl_pathc > 0;
    ::globfree(&g);
    return found;
}

bool ForceDirectories(const std::string& path) {
    if (path.empty()) return false;
    if (IsDirectory(path)) return true;
    // A relative path is made absolute against the current folder, and the closing '/' lets the
    // loop reach the last component: "a/b" under "/tmp/" becomes "/tmp/a/b/", giving mkdir calls
    // for "/tmp", "/tmp/a" and "/tmp/a/b".
    const std::string full = AppendDirTail(path[0] == '/' ? path : CurrentFolder() + path);
    // Searching from index 1 skips the leading '/', so the empty prefix is never passed to mkdir.
    for (size_t i = full.find('/', 1); i != std::string::npos; i = full.find('/', i + 1))
        ::mkdir(full.substr(0, i).c_str(), 0777);  // an existing folder or a failure shows below
    // mkdir results are ignored because existing folders fail too; the stat of the original path
    // decides.
    return IsDirectory(path);
}

std::string GetTempDir() { return platform::SystemTempFolder(); }

std::string CutToken(std::string& s, char separator) {
    const size_t i = s.find(separator);
    std::string token;
    if (i == std::string::npos) {
        // The swap moves the whole text into the token and leaves s empty.
        token.swap(s);
    } else {
        token = s.substr(0, i);
        s.erase(0, i + 1);
    }
    return token;
}

uint8_t NameLength(std::string_view name) {
    const size_t dot = name.find('.');
    // The cast keeps only the low 8 bits, so a 300-character stem reports 44.
    return static_cast<uint8_t>(dot == std::string_view::npos ? name.size() : dot);
}

bool IsUncPath(std::string_view path) { return path.size() > 2 && path[0] == '\\' && path[1] == '\\'; }

}  // namespace lorvane::archives
