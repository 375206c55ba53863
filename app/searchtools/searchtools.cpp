#include "searchtools.h"

#include "dirlisting.h"
#include "mainwindow.h"
#include "regexppalette.h"
#include "savesearch.h"
#include "searches.h"

namespace lorvane {

void InstallSearchTools(TfrmMain& w, TWindowHooks& hooks) {
    hooks.saveSearch = [&w] { SaveSearch(w); };
    // The modal windows live for the duration of their exec() only.
    hooks.retrieveSearch = [&w] {
        TfrmSearches searches(w);
        searches.exec();
    };
    hooks.dirListing = [&w] {
        TfrmDirListing listing(w);
        listing.exec();
    };
    hooks.insertRegexp = [&w] { ShowRegexpPalette(w); };
}

}  // namespace lorvane
