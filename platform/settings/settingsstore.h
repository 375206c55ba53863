// The program's key `Software\Dunmarsh`, kept as an INI file in the user's
// configuration folder. Every value carries its type, so reading a value
// that was stored with another type reads as missing and the caller's
// default applies, as a registry read of the wrong type would fail.
//
// Strings are byte strings: valid UTF-8 is stored as readable text, any
// other bytes (Windows-1252 text) as an exact byte copy.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace lorvane::platform {

class SettingsStore {
public:
    // Opens the INI file at `path`.
    explicit SettingsStore(const std::string& path);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    // The program's own file: $LORVANE_CONFIG_DIR/Dunmarsh.ini when that
    // variable is set (tests set it), else the user's configuration folder.
    static std::string DefaultPath();

    std::optional<int32_t> ReadInteger(const std::string& name) const;
    std::optional<std::string> ReadString(const std::string& name) const;
    // Booleans are integers 0/1; any non-zero integer reads as true.
    std::optional<bool> ReadBool(const std::string& name) const;

    void WriteInteger(const std::string& name, int32_t value);
    void WriteString(const std::string& name, const std::string& value);
    void WriteBool(const std::string& name, bool value);

    bool ValueExists(const std::string& name) const;
    void DeleteValue(const std::string& name);
    // Writes pending changes to disk; false when the file cannot be written.
    bool Flush();

    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace lorvane::platform
