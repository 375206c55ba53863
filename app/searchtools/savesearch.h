// Saving the main window's current search, and the pieces of the main
// window that a saved search holds.
#pragma once

#include <string>

class TfrmMain;

namespace platform {
class SettingsStore;
}

namespace lorvane {

// The File menu's Save Search: puts the folder, the search text, the file
// masks and the seven options in front of the saved searches.
void SaveSearch(TfrmMain& w);

// The option letters of the checked boxes, in the stored order.
std::string SavedSearchFlags(const TfrmMain& w);
// Checks each option box exactly when its letter occurs in `flags`.
void ApplySavedSearchFlags(TfrmMain& w, const std::string& flags);

// The value `Searches`, empty when it is missing.
std::string ReadSavedSearches(const platform::SettingsStore& store);
// Writes the value and the file; a file that cannot be written throws, so
// that no caller reports a save that did not happen.
void WriteSavedSearches(platform::SettingsStore& store, const std::string& value);

}  // namespace lorvane
