#include "savesearch.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <array>
#include <stdexcept>
#include <utility>

#include "foldertree.h"
#include "mainwindow.h"
#include "savedsearch.h"
#include "settings/settingsstore.h"

namespace lorvane {

namespace {

constexpr char kValueName[] = "Searches";

// The boxes in the order of kSavedSearchOptionLetters.
std::array<std::pair<QCheckBox*, char>, 7> OptionBoxes(const TfrmMain& w) {
    return {{{w.chkTextFiles, 'X'},
             {w.chkBinaryFiles, 'B'},
             {w.chkInclSub, 'I'},
             {w.chkSearchZip, 'Z'},
             {w.chkCase, 'C'},
             {w.chkWord, 'W'},
             {w.chkLiteral, 'L'}}};
}

}  // namespace

std::string SavedSearchFlags(const TfrmMain& w) {
    std::string flags;
    for (const auto& [box, letter] : OptionBoxes(w)) {
        if (box->isChecked()) flags += letter;
    }
    return flags;
}

void ApplySavedSearchFlags(TfrmMain& w, const std::string& flags) {
    for (const auto& [box, letter] : OptionBoxes(w)) box->setChecked(flags.find(letter) != std::string::npos);
}

std::string ReadSavedSearches(const platform::SettingsStore& store) {
    return store.ReadString(kValueName).value_or(std::string());
}

void WriteSavedSearches(platform::SettingsStore& store, const std::string& value) {
    store.WriteString(kValueName, value);
    if (!store.Flush()) throw std::runtime_error("The saved searches could not be written to " + store.path());
}

void SaveSearch(TfrmMain& w) {
    const QString searchText = w.cboSearch->currentText();
    const QString fileSpec = w.txtFilespec->text();
    if (searchText.isEmpty() || fileSpec.isEmpty()) {
        w.Services().prompts->Message(&w, MsgIcon::Error, QStringLiteral("Error"),
                                      QStringLiteral("Search text and/or file specification is blank - cannot save"));
        return;
    }
    platform::SettingsStore& store = w.Store();
    const std::string older = ReadSavedSearches(store);
    const TSavedSearch saved{w.Dir1->SelectedPath().toStdString(), searchText.toStdString(), fileSpec.toStdString(),
                             SavedSearchFlags(w)};
    WriteSavedSearches(store, EncodeSavedSearch(saved) + older);
    w.Services().prompts->Message(&w, MsgIcon::Information, QStringLiteral("Information"),
                                  QStringLiteral("Search saved"));
}

}  // namespace lorvane
