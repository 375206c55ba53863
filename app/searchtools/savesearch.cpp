/*
 * Converts between the main window's search request and a stored saved-search record, reads and
 * writes the `Searches` settings value, and runs Save Search. SavedSearchOf and SearchInputsOf
 * share the kOptions table, so option fields and flag letters map through one order. SaveSearch
 * builds the record from the window, checks it, puts it in front of the stored value and then
 * confirms.
 */
#include "app/searchtools/savesearch.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "app/gui/mainwindow.h"
#include "app/searchtools/savedsearch.h"
#include "platform/settings/settingsstore.h"

namespace lorvane {

namespace {

constexpr char kValueName[] = "Searches";

// The options in the order of kSavedSearchOptionLetters.
constexpr std::array<std::pair<bool app::search::SearchRequest::*, char>, 7> kOptions{{
    {&app::search::SearchRequest::textFiles, 'X'},
    {&app::search::SearchRequest::binaryFiles, 'B'},
    {&app::search::SearchRequest::includeSubdirs, 'I'},
    {&app::search::SearchRequest::searchArchives, 'Z'},
    {&app::search::SearchRequest::caseSensitive, 'C'},
    {&app::search::SearchRequest::wholeWords, 'W'},
    {&app::search::SearchRequest::literal, 'L'},
}};

}  // namespace

// Letters are appended in table order, so a request with caseSensitive and literal on gives Flags
// "CL".
TSavedSearch SavedSearchOf(const app::search::SearchRequest& inputs) {
    TSavedSearch saved{inputs.folder, inputs.searchText, inputs.fileSpec, {}};
    for (const auto& [option, letter] : kOptions) {
        if (inputs.*option) saved.Flags += letter;
    }
    return saved;
}

app::search::SearchRequest SearchInputsOf(const TSavedSearch& saved) {
    app::search::SearchRequest inputs;
    inputs.folder = saved.Directory;
    inputs.searchText = saved.SearchText;
    inputs.fileSpec = saved.FileSpec;
    // Each option depends only on whether its letter is present, so letter order and repeats in
    // Flags do not matter, and a missing letter turns its option off.
    for (const auto& [option, letter] : kOptions) inputs.*option = saved.Flags.find(letter) != std::string::npos;
    return inputs;
}

std::string ReadSavedSearches(const platform::SettingsStore& store) {
    return store.ReadString(kValueName).value_or(std::string());
}

void WriteSavedSearches(platform::SettingsStore& store, const std::string& value) {
    store.WriteString(kValueName, value);
    if (!store.Flush()) throw std::runtime_error("The saved searches could not be written to " + store.path());
}

void SaveSearch(TfrmMain& w) {
    const TSavedSearch saved = SavedSearchOf(w.SearchInputs());
    // Only the search text and the file spec must be non-empty; an empty folder is saved as it is.
    if (saved.SearchText.empty() || saved.FileSpec.empty()) {
        w.Services().prompts->Message(&w, MsgIcon::Error, QStringLiteral("Error"),
                                      QStringLiteral("Search text and/or file specification is blank - cannot save"));
        return;
    }
    platform::SettingsStore& store = w.Store();
    const std::string older = ReadSavedSearches(store);
    // The new record goes in front, which keeps the value newest first; a failed flush throws
    // inside WriteSavedSearches, so the success message below is not shown.
    WriteSavedSearches(store, EncodeSavedSearch(saved) + older);
    w.Services().prompts->Message(&w, MsgIcon::Information, QStringLiteral("Information"),
                                  QStringLiteral("Search saved"));
}

}  // namespace lorvane
