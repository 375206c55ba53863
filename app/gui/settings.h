// The user's settings, kept under the program's key in the settings store.
#pragma once

#include <cstdint>
#include <string>

namespace lorvane::platform {
class SettingsStore;
}

namespace lorvane {

// Colours are 0x00BBGGRR, as stored.
struct TSettings {
    int32_t MaxMatchLen = 300;
    int32_t MaxMatches = 500;
    bool ShowHint = true;
    std::string Editor = "xdg-open";
    std::string StartupDir;
    std::string MatchFontName = "MS Sans Serif";
    int32_t MatchFontSize = 8;
    std::string ViewerFontName = "Arial";
    int32_t ViewerFontSize = 9;
    int32_t ViewerTextColor = 0;
    int32_t ViewerHighColor = 255;
};

inline constexpr const char* kDefaultEditor = "xdg-open";

// Every value on its own: a missing value, or one stored with another type,
// gives its default; empty font names and an empty editor count as missing.
TSettings ReadSettings(const platform::SettingsStore& store);

// Writes all eleven values in their fixed order.
void WriteSettings(platform::SettingsStore& store, const TSettings& s);

}  // namespace lorvane
