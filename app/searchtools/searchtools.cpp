#include "app/searchtools/searchtools.h"

#include "app/gui/mainwindow.h"
#include "app/searchtools/dirlisting.h"
#include "app/searchtools/regexppalette.h"
#include "app/searchtools/savesearch.h"
#include "app/searchtools/searches.h"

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
