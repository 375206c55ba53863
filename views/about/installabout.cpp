#include "views/about/installabout.h"

#include "views/about/aboutwindow.h"
#include "views/about/helpproblemwindow.h"

namespace lorvane {

// Each window is made for one showing and goes when it closes.
void HowtoFixProblemAccessingHelp1Click(TfrmMain& w) {
    TfrmHelpProblem form(&w, *w.Services().prompts, *w.Services().desktop);
    form.exec();
}

void About1Click(TfrmMain& w) {
    TfrmAbout form(&w, *w.Services().desktop);
    form.exec();
}

void InstallAbout(TfrmMain& w, TWindowHooks& hooks) {
    hooks.helpProblem = [&w] { HowtoFixProblemAccessingHelp1Click(w); };
    hooks.about = [&w] { About1Click(w); };
}

}  // namespace lorvane
