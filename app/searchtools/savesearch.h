// Saving the main window's current search, and the pieces of the main
// window that a saved search holds.
#pragma once

#include <string>

namespace lorvane {
class TfrmMain;
}  // namespace lorvane

namespace lorvane::app::search {
struct SearchRequest;
}

namespace lorvane::platform {
class SettingsStore;
}

namespace lorvane {

struct TSavedSearch;

// The File menu's Save Search: puts the folder, the search text, the file
// masks and the seven options in front of the saved searches.
void SaveSearch(TfrmMain& w);

// The saved search of the main window's inputs: the flags hold the letters
// of the options that are on, in the stored order.
TSavedSearch SavedSearchOf(const app::search::SearchRequest& inputs);
// The inputs a saved search puts back: an option is on exactly when its
// letter occurs in the flags.
app::search::SearchRequest SearchInputsOf(const TSavedSearch& saved);

// The value `Searches`, empty when it is missing.
std::string ReadSavedSearches(const platform::SettingsStore& store);
// Writes the value and the file; a file that cannot be written throws, so
// that no caller reports a save that did not happen.
void WriteSavedSearches(platform::SettingsStore& store, const std::string& value);

}  // namespace lorvane
