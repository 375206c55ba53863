/*
 * Reads and writes TSettings one value at a time through the settings store, so a missing or
 * unreadable value falls back to its own default without disturbing the others. ReadSettings takes
 * its defaults from a default-constructed TSettings, and WriteSettings stores every field
 * unconditionally.
 */
#include "app/gui/settings.h"

#include "platform/settings/settingsstore.h"

namespace lorvane {
namespace {

// An absent string and an empty one both give `def`, so a blank font name or editor never reaches
// the caller.
std::string TextOr(const platform::SettingsStore& store, const char* name, const std::string& def) {
    const auto v = store.ReadString(name);
    return v && !v->empty() ? *v : def;
}

int32_t IntOr(const platform::SettingsStore& store, const char* name, int32_t def) {
    return store.ReadInteger(name).value_or(def);
}

}  // namespace

TSettings ReadSettings(const platform::SettingsStore& store) {
    const TSettings d;
    TSettings s;
    s.MatchFontName = TextOr(store, "MatchFontName", d.MatchFontName);
    s.ViewerFontName = TextOr(store, "ViewerFontName", d.ViewerFontName);
    s.Editor = TextOr(store, "Editor", kDefaultEditor);
    // StartupDir has no fallback: whether it is absent or stored empty, it reads as the empty
    // string.
    s.StartupDir = store.ReadString("StartupDir").value_or(std::string());
    s.MatchFontSize = IntOr(store, "MatchFontSize", d.MatchFontSize);
    s.ViewerFontSize = IntOr(store, "ViewerFontSize", d.ViewerFontSize);
    s.MaxMatchLen = IntOr(store, "MaxMatchLen", d.MaxMatchLen);
    s.MaxMatches = IntOr(store, "MaxMatches", d.MaxMatches);
    s.ViewerTextColor = IntOr(store, "ViewerTextColor", d.ViewerTextColor);
    s.ViewerHighColor = IntOr(store, "ViewerHighColor", d.ViewerHighColor);
    // ShowHint is true whenever the store holds no boolean under this name.
    s.ShowHint = store.ReadBool("ShowHint").value_or(true);
    return s;
}

void WriteSettings(platform::SettingsStore& store, const TSettings& s) {
    store.WriteInteger("MaxMatchLen", s.MaxMatchLen);
    store.WriteInteger("MaxMatches", s.MaxMatches);
    store.WriteBool("ShowHint", s.ShowHint);
    store.WriteString("Editor", s.Editor);
    store.WriteString("StartupDir", s.StartupDir);
    store.WriteString("MatchFontName", s.MatchFontName);
    store.WriteInteger("MatchFontSize", s.MatchFontSize);
    store.WriteString("ViewerFontName", s.ViewerFontName);
    store.WriteInteger("ViewerFontSize", s.ViewerFontSize);
    store.WriteInteger("ViewerTextColor", s.ViewerTextColor);
    store.WriteInteger("ViewerHighColor", s.ViewerHighColor);
}

}  // namespace lorvane
