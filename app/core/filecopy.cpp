// Copy and move of files and folders.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/core/filetree.h"
#include "platform/files/uniquefd.h"
#include "platform/files/descriptorwrite.h"

namespace lorvane::app::fileops::detail {
namespace {

using platform::UniqueFd;

namespace fs = std::filesystem;

std::string ParentOf(const std::string& path) {
    const std::string p = StripTrailingSlashes(path);
    const size_t slash = p.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return p.substr(0, slash);
}

bool MakeFolders(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(fs::path(folder), ec);
    struct stat st {};
    return stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool SameEntry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// True when `target` is `folder` or lies below it, after resolving links in
// the parts of both that exist.
bool IsSameOrInside(const std::string& target, const std::string& folder) {
    std::error_code ec;
    const fs::path t = fs::weakly_canonical(fs::path(target), ec);
    if (ec) return true;  // cannot tell: refuse
    const fs::path f = fs::weakly_canonical(fs::path(folder), ec);
    if (ec) return true;
    auto ti = t.begin();
    for (auto fi = f.begin(); fi != f.end(); ++fi, ++ti) {
        if (fi->empty()) break;
        if (ti == t.end() || *ti != *fi) return false;
    }
    return true;
}

// Writes the open regular file `src` to `target` through a temporary file in
// the target's folder, so a failed copy never leaves a half-written target
// and never writes through a link standing at `target`.
bool WriteCopy(int src, const struct stat& srcStat, const std::string& target) {
    struct stat tst {};
    if (lstat(target.c_str(), &tst) == 0) {
        if (S_ISDIR(tst.st_mode) || SameEntry(tst, srcStat)) return false;
    }
    std::string tmpName = ParentOf(target) + "/.lorvane-copy-XXXXXX";
    std::vector<char> buf(tmpName.begin(), tmpName.end());
    buf.push_back('\0');
    UniqueFd out(mkostemp(buf.data(), O_CLOEXEC));
    if (!out) return false;
    tmpName = buf.data();

    bool ok = true;
    std::vector<char> block(1 << 16);
    for (;;) {
        const ssize_t n = read(src, block.data(), block.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            ok = false;
            break;
        }
        if (n == 0) break;
        if (!platform::WriteAll(out.get(), std::string_view(block.data(), static_cast<size_t>(n)))) {
            ok = false;
            break;
        }
    }
    if (ok) {
        fchmod(out.get(), srcStat.st_mode & 0777);
        const timespec times[2] = {srcStat.st_atim, srcStat.st_mtim};
        futimens(out.get(), times);
    }
    ok = out.Close() && ok;
    if (ok && rename(tmpName.c_str(), target.c_str()) == 0) return true;
    unlink(tmpName.c_str());
    return false;
}

bool CopyLink(const std::string& linkText, const std::string& target) {
    struct stat tst {};
    if (lstat(target.c_str(), &tst) == 0) {
        if (S_ISDIR(tst.st_mode)) return false;
        if (unlink(target.c_str()) != 0) return false;
    }
    return symlink(linkText.c_str(), target.c_str()) == 0;
}

std::string ReadLinkAt(int dirFd, const char* name) {
    std::vector<char> buf(256);
    for (;;) {
        const ssize_t n = readlinkat(dirFd, name, buf.data(), buf.size());
        if (n < 0) return {};
        if (static_cast<size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<size_t>(n));
        if (buf.size() >= (1u << 20)) return {};
        buf.resize(buf.size() * 2);
    }
}

// A real folder at `target` (never a link); created with owner access so it
// can be filled. `created` tells whether it was new.
bool EnsureFolder(const std::string& target, bool& created) {
    created = false;
    if (mkdir(target.c_str(), 0700) == 0) {
        created = true;
        return true;
    }
    if (errno != EEXIST) return false;
    struct stat st {};
    return lstat(target.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CopyFolder(int srcDir, const struct stat& srcStat, const std::string& target);

// Copies the entry `name` of the open folder `dir`; links are copied as links.
bool CopyChild(int dir, const std::string& name, const std::string& target) {
    struct stat st {};
    if (fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        const std::string text = ReadLinkAt(dir, name.c_str());
        return !text.empty() && CopyLink(text, target);
    }
    if (S_ISDIR(st.st_mode)) {
        UniqueFd sub(openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        return sub && CopyFolder(sub.get(), st, target);
    }
    if (!S_ISREG(st.st_mode)) return false;  // FIFOs, sockets and devices are not copied
    // O_NONBLOCK: should the entry have been swapped for a FIFO, opening it
    // does not wait for a writer.
    UniqueFd in(openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat fst {};
    if (!in || fstat(in.get(), &fst) != 0 || !S_ISREG(fst.st_mode)) return false;
    return WriteCopy(in.get(), fst, target);
}

bool CopyFolder(int srcDir, const struct stat& srcStat, const std::string& target) {
    bool created = false;
    if (!EnsureFolder(target, created)) return false;
    bool ok = true;
    for (const std::string& name : EntryNames(srcDir)) {
        ok = CopyChild(srcDir, name, target + "/" + name) && ok;
    }
    if (created) chmod(target.c_str(), srcStat.st_mode & 0777);
    return ok;
}

// The copy behind a copy (followLink: a link to a regular file gives the
// file's content) and behind a move across file systems (the entry itself).
bool CopyTop(const std::string& source, const std::string& target, bool followLink) {
    const std::string src = StripTrailingSlashes(source);
    const std::string dst = StripTrailingSlashes(target);
    struct stat st {};
    if (lstat(src.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
        struct stat real {};
        if (!followLink || stat(src.c_str(), &real) != 0 || !S_ISREG(real.st_mode)) {
            std::vector<char> buf(4096);
            const ssize_t n = readlink(src.c_str(), buf.data(), buf.size());
            if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return false;
            struct stat tst {};
            if (lstat(dst.c_str(), &tst) == 0 && SameEntry(tst, st)) return false;
            return MakeFolders(ParentOf(dst)) && CopyLink(std::string(buf.data(), static_cast<size_t>(n)), dst);
        }
        st = real;
    }
    if (S_ISREG(st.st_mode)) {
        UniqueFd in(open(src.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        struct stat fst {};
        if (!in || fstat(in.get(), &fst) != 0 || !S_ISREG(fst.st_mode)) return false;
        return MakeFolders(ParentOf(dst)) && WriteCopy(in.get(), fst, dst);
    }
    if (S_ISDIR(st.st_mode)) {
        // A folder copied into itself would grow without end.
        if (IsSameOrInside(dst, src)) return false;
        UniqueFd dir(open(src.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        return dir && MakeFolders(ParentOf(dst)) && CopyFolder(dir.get(), st, dst);
    }
    return false;
}

// A folder moved onto an existing folder: its entries are moved one by one
// and the emptied source folder is removed.
bool MergeFolder(const std::string& src, const std::string& dst) {
    UniqueFd dir(open(src.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir) return false;
    bool ok = true;
    for (const std::string& name : EntryNames(dir.get())) {
        ok = MoveEntry(src + "/" + name, dst + "/" + name) && ok;
    }
    return ok && rmdir(src.c_str()) == 0;
}

}  // namespace

bool CopyEntry(const std::string& source, const std::string& target) {
    if (source.empty() || target.empty()) return false;
    return CopyTop(source, target, true);
}

bool MoveEntry(const std::string& source, const std::string& target) {
    if (source.empty() || target.empty()) return false;
    const std::string src = StripTrailingSlashes(source);
    const std::string dst = StripTrailingSlashes(target);
    struct stat st {};
    if (lstat(src.c_str(), &st) != 0) return false;
    struct stat tst {};
    const bool targetExists = lstat(dst.c_str(), &tst) == 0;
    if (targetExists && SameEntry(st, tst)) return false;
    if (S_ISDIR(st.st_mode) && (IsProtectedFolder(src) || IsSameOrInside(dst, src))) return false;
    if (!MakeFolders(ParentOf(dst))) return false;
    if (rename(src.c_str(), dst.c_str()) == 0) return true;
    const int err = errno;
    if (err == EXDEV) {
        // Across file systems: the source goes only after a complete copy.
        return CopyTop(src, dst, false) && RemoveEntry(src);
    }
    if ((err == ENOTEMPTY || err == EEXIST) && S_ISDIR(st.st_mode) && targetExists && S_ISDIR(tst.st_mode)) {
        return MergeFolder(src, dst);
    }
    return false;
}

}  // namespace lorvane::app::fileops::detail
