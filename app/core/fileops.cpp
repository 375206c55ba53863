#include "app/core/fileops.h"

#include <sys/stat.h>

#include <utility>

#include "app/core/filetree.h"

namespace lorvane::app::fileops {
namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Where `source` goes: into `dest` when that is a folder (named with a final
// '/', already one, or the one folder of several sources), else to `dest`.
std::string TargetFor(const std::string& source, const std::string& dest, bool destIsFolder) {
    if (dest.empty()) return {};
    if (!destIsFolder && dest.back() != '/' && !IsFolder(dest)) return dest;
    const std::string name = detail::BaseName(source);
    if (name.empty()) return {};
    return dest.back() == '/' ? dest + name : dest + '/' + name;
}

bool CopyOrMove(const std::vector<std::string>& sources, const std::vector<std::string>& dests, bool move) {
    const bool oneFolderForAll = dests.size() == 1 && sources.size() > 1;
    if (!oneFolderForAll && dests.size() != sources.size()) return false;
    bool ok = true;
    for (size_t i = 0; i < sources.size(); ++i) {
        const std::string& dest = oneFolderForAll ? dests[0] : dests[i];
        const std::string target = TargetFor(sources[i], dest, oneFolderForAll);
        const bool done = move ? detail::MoveEntry(sources[i], target) : detail::CopyEntry(sources[i], target);
        ok = done && ok;
    }
    return ok;
}

}  // namespace

bool ShellFileOperation(const std::vector<std::string>& sources, const std::vector<std::string>& dests, int operation,
                        uint16_t flags) {
    // Nothing is ever shown or asked here, so the flags change nothing: the
    // work is always silent and every question is answered with yes.
    static_cast<void>(flags);
    if (operation < FO_MOVE || operation > FO_RENAME) return false;
    if (sources.empty()) return false;
    bool ok = true;
    switch (operation) {
        case FO_MOVE: return CopyOrMove(sources, dests, true);
        case FO_COPY: return CopyOrMove(sources, dests, false);
        case FO_DELETE:
            for (const std::string& s : sources) ok = detail::RemoveEntry(s) && ok;
            return ok;
        case FO_RENAME:
            if (dests.size() != sources.size()) return false;
            for (size_t i = 0; i < sources.size(); ++i) ok = detail::RenameEntry(sources[i], dests[i]) && ok;
            return ok;
        default: return false;
    }
}

TFileInfo::TFileInfo(std::string fileName) : fileName_(std::move(fileName)) {}

int64_t TFileInfo::GetSize() const {
    if (fileName_.empty()) return -1;
    struct stat st {};
    if (stat(fileName_.c_str(), &st) != 0) return -1;
    // A folder has no size of its own to report.
    if (S_ISDIR(st.st_mode)) return 0;
    return static_cast<int64_t>(st.st_size);
}

}  // namespace lorvane::app::fileops
