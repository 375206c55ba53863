#include "views/copymove/installcopymove.h"

#include <memory>
#include <set>
#include <string>

#include "app/gui/filelistmodel.h"
#include "app/gui/guards.h"
#include "views/copymove/copymovewindow.h"

namespace lorvane {

void FillCopyMoveList(TfrmMain& w, TfrmCopyMove& form) {
    // An extracted member lives in a temporary folder that the next search
    // deletes; copying it out is not offered. A path that two masks both
    // matched is listed twice but offered once: moving it a second time
    // would fail. A link and its target are two names and both are offered.
    std::set<std::string> offered;
    for (const app::search::TResultRow& row : w.FileRows().Rows()) {
        if (!row.MemberPath.empty()) continue;
        const std::string path = row.Directory + row.FileName;
        if (offered.insert(path).second) form.AddFile(path, true);
    }
}

void cmdCopyMoveClick(TfrmMain& w) {
    std::unique_ptr<TfrmCopyMove> form;
    {
        TWaitCursor wait;
        form = std::make_unique<TfrmCopyMove>(&w, *w.Services().prompts);
        FillCopyMoveList(w, *form);
    }
    form->exec();
}

void InstallCopyMove(TfrmMain& w, TWindowHooks& hooks) {
    hooks.copyMove = [&w] { cmdCopyMoveClick(w); };
}

}  // namespace lorvane
