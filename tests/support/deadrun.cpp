#include "tests/support/deadrun.h"

#include <optional>

#include "platform/files/replacerecord.h"
#include "platform/files/runfolder.h"
#include "tests/support/testsupport.h"

namespace lorvane::testsupport {

std::string DeadRunWithCopy(const std::string& parent, const std::string& file, const std::string& original) {
    // The mark keeps the folder when the run object goes, which also frees
    // its lock: what a killed run leaves.
    const platform::RunFolder run(parent);
    const std::string copy = run.MakeTempFile("RPL-", "");
    if (copy.empty()) return {};
    WriteFile(copy, original);
    std::optional<platform::ReplaceRecord> note =
        platform::ReplaceRecord::ForCopy(run, file, copy.substr(run.path().size()));
    if (!note) return {};
    note->Keep();
    return run.path();
}

std::vector<std::string> TellingSweep(const std::string& parent) {
    std::vector<std::string> said;
    platform::SweepRunFolders(parent, [&](const std::string& message) {
        said.push_back(message);
        return true;
    });
    return said;
}

}  // namespace lorvane::testsupport
