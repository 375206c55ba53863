#include "installcopymove.h"

#include <memory>

#include "copymovewindow.h"
#include "filelistmodel.h"
#include "guards.h"

namespace lorvane {

void FillCopyMoveList(TfrmMain& w, TfrmCopyMove& form) {
    // An extracted member lives in a temporary folder that the next search
    // deletes; copying it out is not offered.
    for (const search::TResultRow& row : w.FileRows().Rows()) {
        if (row.MemberPath.empty()) form.AddFile(row.Directory + row.FileName, true);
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
